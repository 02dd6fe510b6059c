/*
 * Drives a CUndoHistory with commands that log each undo, redo, drop and deletion, so a test can
 * compare the exact order of calls as well as the resulting list. The history owns what is pushed
 * and accepts it only after Reset and while recording is on. Its first command serves as a base
 * that cannot be undone, and the limit counts the commands kept beyond it. GetCount follows the
 * current position, so undone commands stay linked but are not counted. The log belongs to the
 * fixture and outlives the histories local to each test, which lets destructors write to it.
 */
#include "app/shell/UndoHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the history does to it in a shared log.
class CLogCommand : public CUndoCommand
{
public:
    CLogCommand(std::string kName, std::vector<std::string>& kLog, bool bBecomesBase = false)
        : m_kName(std::move(kName)), m_kLog(kLog), m_bBecomesBase(bBecomesBase)
    {
    }
    ~CLogCommand() override { m_kLog.push_back("delete " + m_kName); }
    const char* GetName() const override { return m_kName.c_str(); }
    bool Undo() override
    {
        m_kLog.push_back("undo " + m_kName);
        return m_bSucceeds;
    }
    bool Redo() override
    {
        m_kLog.push_back("redo " + m_kName);
        return m_bSucceeds;
    }
    // Called while the command is still linked, so it can still trade places with the base. After
    // the swap the former base is the one deleted.
    void OnDropped() override
    {
        m_kLog.push_back("dropped " + m_kName);
        if (m_bBecomesBase)
            GetHistory()->SwapWithFirst(this);
    }

    // Result of both Undo and Redo; public so that a test can make a command fail after it has
    // been pushed.
    bool m_bSucceeds = true;

private:
    std::string m_kName;
    std::vector<std::string>& m_kLog;
    bool m_bBecomesBase;
};

class UndoHistoryTest : public ::testing::Test
{
protected:
    // Ownership passes to the history even when it returns false, so a refused command is already
    // deleted on return.
    bool Push(CUndoHistory& kHistory, const char* pcName, bool bBecomesBase = false)
    {
        return kHistory.PushCommand(std::make_unique<CLogCommand>(pcName, m_kLog, bBecomesBase));
    }

    // Names from the first command on, checking the links both ways.
    static std::vector<std::string> Names(const CUndoHistory& kHistory)
    {
        std::vector<std::string> kNames;
        const CUndoCommand* pPrevious = nullptr;
        for (const CUndoCommand* p = kHistory.GetFirst(); p; p = p->GetNext())
        {
            // Starting from null also checks that the first command has no predecessor.
            EXPECT_EQ(p->GetPrevious(), pPrevious);
            EXPECT_EQ(p->GetHistory(), &kHistory);
            kNames.push_back(p->GetName());
            pPrevious = p;
        }
        return kNames;
    }

    std::vector<std::string> m_kLog;
};

using List = std::vector<std::string>;

TEST_F(UndoHistoryTest, PushBeforeResetOrWhileNotRecordingFreesTheCommand)
{
    CUndoHistory kHistory(2);
    EXPECT_TRUE(kHistory.IsRecording());
    EXPECT_FALSE(kHistory.IsEnabled());
    // Recording is already on here, so the refusal comes from the missing Reset alone.
    EXPECT_FALSE(Push(kHistory, "a"));
    EXPECT_EQ(m_kLog, (List{"delete a"}));
    EXPECT_EQ(kHistory.GetCount(), 0);
    EXPECT_EQ(kHistory.GetFirst(), nullptr);

    kHistory.Reset();
    kHistory.SetRecording(false);
    EXPECT_FALSE(Push(kHistory, "b"));
    EXPECT_EQ(m_kLog.back(), "delete b");
    kHistory.SetRecording(true);
    EXPECT_TRUE(Push(kHistory, "c"));
    EXPECT_EQ(kHistory.GetCount(), 1);
    EXPECT_FALSE(kHistory.PushCommand(nullptr));

    // Clear deletes everything and refuses pushes until the next reset.
    kHistory.Clear();
    EXPECT_EQ(m_kLog.back(), "delete c");
    EXPECT_EQ(kHistory.GetCount(), 0);
    EXPECT_EQ(kHistory.GetCurrent(), nullptr);
    EXPECT_FALSE(kHistory.IsEnabled());
    EXPECT_FALSE(Push(kHistory, "d"));
}

TEST_F(UndoHistoryTest, LimitTwoDropsTheOldestButTheBase)
{
    CUndoHistory kHistory(2);
    kHistory.Reset();
    for (const char* pc : {"a", "b", "c"})
        ASSERT_TRUE(Push(kHistory, pc));
    EXPECT_EQ(kHistory.GetCount(), 3);
    EXPECT_TRUE(m_kLog.empty());

    ASSERT_TRUE(Push(kHistory, "d"));
    // The fourth push exceeds base plus two. The oldest command after the base goes, told of the
    // drop before it is deleted.
    EXPECT_EQ(m_kLog, (List{"dropped b", "delete b"}));
    EXPECT_EQ(Names(kHistory), (List{"a", "c", "d"}));
    EXPECT_EQ(kHistory.GetCount(), 3);
    EXPECT_STREQ(kHistory.GetCurrent()->GetName(), "d");
}

TEST_F(UndoHistoryTest, ADroppedCommandCanBecomeTheBase)
{
    CUndoHistory kHistory(2);
    kHistory.Reset();
    ASSERT_TRUE(Push(kHistory, "a"));
    ASSERT_TRUE(Push(kHistory, "b", true));
    ASSERT_TRUE(Push(kHistory, "c"));
    ASSERT_TRUE(Push(kHistory, "d"));
    // Dropping b swaps it with a, and a is then deleted in its place without a drop notice of its
    // own.
    EXPECT_EQ(m_kLog, (List{"dropped b", "delete a"}));
    EXPECT_EQ(Names(kHistory), (List{"b", "c", "d"}));
    EXPECT_EQ(kHistory.GetCount(), 3);
}

// A limit below 1 would let a push drop the command it just made current.
TEST_F(UndoHistoryTest, LimitBelowOneIsOne)
{
    for (int iLimit : {0, -3, 1})
    {
        CUndoHistory kHistory(iLimit);
        EXPECT_EQ(kHistory.GetLimit(), 1) << iLimit;
        kHistory.Reset();
        for (const char* pc : {"a", "b", "c", "d"})
            ASSERT_TRUE(Push(kHistory, pc));
        // With one command beyond the base, pushing c drops b and pushing d drops c.
        EXPECT_EQ(Names(kHistory), (List{"a", "d"})) << iLimit;
        EXPECT_EQ(kHistory.GetCount(), 2);
        EXPECT_STREQ(kHistory.GetCurrent()->GetName(), "d");
        EXPECT_TRUE(kHistory.Undo());
        EXPECT_STREQ(kHistory.GetCurrent()->GetName(), "a");
    }
}

TEST_F(UndoHistoryTest, UndoRedoMoveThroughTheList)
{
    CUndoHistory kHistory(5);
    kHistory.Reset();
    EXPECT_FALSE(kHistory.Undo());
    EXPECT_FALSE(kHistory.Redo());
    for (const char* pc : {"a", "b", "c"})
        ASSERT_TRUE(Push(kHistory, pc));

    EXPECT_FALSE(kHistory.Redo());
    EXPECT_TRUE(kHistory.Undo());
    EXPECT_TRUE(kHistory.Undo());
    EXPECT_FALSE(kHistory.Undo()); // nothing before the first
    // Only a counts now, yet b and c remain in the list for Redo.
    EXPECT_EQ(kHistory.GetCount(), 1);
    EXPECT_STREQ(kHistory.GetCurrent()->GetName(), "a");
    EXPECT_TRUE(kHistory.Redo());
    EXPECT_EQ(kHistory.GetCount(), 2);
    // The refused calls left no entry, so they never reached a command.
    EXPECT_EQ(m_kLog, (List{"undo c", "undo b", "redo b"}));

    // A push after an undo replaces what could have been redone.
    m_kLog.clear();
    ASSERT_TRUE(Push(kHistory, "x"));
    // c lay after the current b, so it is deleted without being undone or told of a drop.
    EXPECT_EQ(m_kLog, (List{"delete c"}));
    EXPECT_EQ(Names(kHistory), (List{"a", "b", "x"}));
    EXPECT_EQ(kHistory.GetCount(), 3);
    EXPECT_FALSE(kHistory.Redo());
}

TEST_F(UndoHistoryTest, AFailedCommandLeavesTheHistoryInPlace)
{
    CUndoHistory kHistory(5);
    kHistory.Reset();
    ASSERT_TRUE(Push(kHistory, "a"));
    ASSERT_TRUE(Push(kHistory, "b"));
    auto* pB = static_cast<CLogCommand*>(kHistory.GetCurrent());
    pB->m_bSucceeds = false;
    EXPECT_FALSE(kHistory.Undo());
    EXPECT_EQ(kHistory.GetCurrent(), pB);
    EXPECT_EQ(kHistory.GetCount(), 2);

    pB->m_bSucceeds = true;
    ASSERT_TRUE(kHistory.Undo());
    pB->m_bSucceeds = false;
    // pB is still valid here because an undone command stays owned by the history until a push
    // replaces it.
    EXPECT_FALSE(kHistory.Redo());
    EXPECT_STREQ(kHistory.GetCurrent()->GetName(), "a");
    EXPECT_EQ(kHistory.GetCount(), 1);
}

TEST_F(UndoHistoryTest, SwapWithFirstOnlyTakesTheSecond)
{
    CUndoHistory kHistory(5);
    kHistory.Reset();
    for (const char* pc : {"a", "b", "c"})
        ASSERT_TRUE(Push(kHistory, pc));
    CUndoCommand* pC = kHistory.GetCurrent();
    // c is third; only the command directly after the first may swap.
    EXPECT_FALSE(kHistory.SwapWithFirst(pC));
    EXPECT_FALSE(kHistory.SwapWithFirst(kHistory.GetFirst()));
    EXPECT_TRUE(kHistory.SwapWithFirst(kHistory.GetFirst()->GetNext()));
    EXPECT_EQ(Names(kHistory), (List{"b", "a", "c"}));
}

TEST_F(UndoHistoryTest, DestructorDeletesEveryCommand)
{
    {
        CUndoHistory kHistory(5);
        kHistory.Reset();
        ASSERT_TRUE(Push(kHistory, "a"));
        ASSERT_TRUE(Push(kHistory, "b"));
        // Leaves b beyond the current command, where the destructor must still reach it.
        ASSERT_TRUE(kHistory.Undo());
    }
    EXPECT_EQ(m_kLog, (List{"undo b", "delete a", "delete b"}));
}
} // namespace
