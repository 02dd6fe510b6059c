/*
 * Records what the engine does to named objects, for tests to read back. All four classes share
 * one counter, and their overrides append to one log. A prefix tells the event: "~" destruction,
 * "U:" update, "UR:" update for a renderer, "R:" relinking; updates add "@" and the time. The
 * controller and modifier classes end an update themselves, while the data class hands it on to
 * its base.
 */
#pragma once
// Small concrete engine classes for the tests: the engine's own controller
// bases are abstract. Each logs its updates and its destruction (by object
// name) and keeps a live count, so tests can see order and leaks.

#include "engine/core/ClassFactory.h"
#include "engine/core/Control.h"
#include "engine/core/CustomData.h"
#include "engine/core/Modifier.h"
#include "engine/core/Object.h"
#include "engine/core/Stream.h"

#include <string>
#include <vector>

// Both functions return references, so a test can also change the log or the count through them.
std::vector<std::string>& TestLog();
int& TestLiveCount();
// Registers the test classes under their names ("CTest..."), once.
void RegisterTestClasses();

// Building a std::string from a null pointer is undefined, so an object without a name is logged
// as "?".
inline std::string TestLabel(const CObject* pkObject)
{
    return pkObject->GetName() ? pkObject->GetName() : "?";
}

class CTestObject : public CObject
{
    KD_DECLARE_RTTI
public:
    CTestObject(const char* pcName = nullptr)
    {
        SetName(pcName);
        ++TestLiveCount();
    }
    // Copies must count too, since the destructor takes one off for each object: an original and
    // its clone bring the count to 2, and destroying both returns it to 0.
    CTestObject(const CTestObject& rkSource) : CObject(rkSource) { ++TestLiveCount(); }
    ~CTestObject() override
    {
        // The name is still readable here because base destructors run after this body.
        TestLog().push_back("~" + TestLabel(this));
        --TestLiveCount();
    }
    CObject* Clone() const override { return new CTestObject(*this); }
};

class CTestControl : public CControl
{
    KD_DECLARE_RTTI
public:
    CTestControl(const char* pcName = nullptr)
    {
        SetName(pcName);
        ++TestLiveCount();
    }
    CTestControl(const CTestControl& rkSource) : CControl(rkSource) { ++TestLiveCount(); }
    ~CTestControl() override
    {
        TestLog().push_back("~" + TestLabel(this));
        --TestLiveCount();
    }
    CObject* Clone() const override { return new CTestControl(*this); }
    bool Update(float fTime) override
    {
        // The cast drops the fraction, so an update of A at 2.75 logs "U:A@2".
        TestLog().push_back("U:" + TestLabel(this) + "@" + std::to_string((int)fTime));
        return true;
    }
    int UpdateTransform(float fTime) override { return -1; }
    bool RelinkByCopyMap(CCopyMap& rkMap) override
    {
        // Logged before the base call, so this entry comes ahead of any logged during it.
        TestLog().push_back("R:" + TestLabel(this));
        return CControl::RelinkByCopyMap(rkMap);
    }
};

class CTestModifier : public CModifier
{
    KD_DECLARE_RTTI
public:
    CTestModifier(const char* pcName = nullptr)
    {
        SetName(pcName);
        ++TestLiveCount();
    }
    CTestModifier(const CTestModifier& rkSource) : CModifier(rkSource) { ++TestLiveCount(); }
    ~CTestModifier() override
    {
        TestLog().push_back("~" + TestLabel(this));
        --TestLiveCount();
    }
    CObject* Clone() const override { return new CTestModifier(*this); }
    bool Update(float fTime) override
    {
        TestLog().push_back("U:" + TestLabel(this) + "@" + std::to_string((int)fTime));
        return true;
    }
    int UpdateTransform(float fTime) override { return -1; }
    bool RelinkByCopyMap(CCopyMap& rkMap) override
    {
        TestLog().push_back("R:" + TestLabel(this));
        return CModifier::RelinkByCopyMap(rkMap);
    }
};

class CTestData : public CCustomData
{
    KD_DECLARE_RTTI
public:
    CTestData(const char* pcName = nullptr)
    {
        // The qualified name calls CObject's SetName directly, whatever SetName CCustomData may
        // declare.
        CObject::SetName(pcName);
        ++TestLiveCount();
    }
    CTestData(const CTestData& rkSource) : CCustomData(rkSource) { ++TestLiveCount(); }
    ~CTestData() override
    {
        TestLog().push_back("~" + TestLabel(this));
        --TestLiveCount();
    }
    CObject* Clone() const override { return new CTestData(*this); }
    bool Update(float fTime) override
    {
        TestLog().push_back("U:" + TestLabel(this) + "@" + std::to_string((int)fTime));
        return CCustomData::Update(fTime);
    }
    bool UpdateForRenderer(CRenderer* pkRenderer, float fTime) override
    {
        TestLog().push_back("UR:" + TestLabel(this) + "@" + std::to_string((int)fTime));
        return CCustomData::UpdateForRenderer(pkRenderer, fTime);
    }
    bool RelinkByCopyMap(CCopyMap& rkMap) override
    {
        TestLog().push_back("R:" + TestLabel(this));
        return CCustomData::RelinkByCopyMap(rkMap);
    }
};
