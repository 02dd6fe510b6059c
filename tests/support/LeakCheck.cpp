// Built into every test program. The tests of a program run in one process,
// in any order: a test that leaves an environment variable or the working
// folder changed fails itself, and both are put back so the tests after it
// start as they would alone. Programs with windows add the checks of
// UiLeakCheck.h.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <map>
#include <string>

extern char** environ;

namespace
{
std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

std::string WorkingFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class CProcessLeakCheck : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_kEnvironment = Environment();
        m_kFolder = WorkingFolder();
    }

    // Runs before the result is printed, while the test is still current.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::map<std::string, std::string> now = Environment();
        std::string changed;
        for (const auto& [name, value] : now)
        {
            const auto before = m_kEnvironment.find(name);
            if (before == m_kEnvironment.end())
            {
                changed += " " + name + " (set)";
                unsetenv(name.c_str());
            }
            else if (before->second != value)
            {
                changed += " " + name + " (changed)";
                setenv(name.c_str(), before->second.c_str(), 1);
            }
        }
        for (const auto& [name, value] : m_kEnvironment)
        {
            if (!now.count(name))
            {
                changed += " " + name + " (unset)";
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (!changed.empty())
            ADD_FAILURE() << "the test left environment variables changed:" << changed;

        const std::string folder = WorkingFolder();
        if (folder != m_kFolder)
        {
            ADD_FAILURE() << "the test left the working folder at " << folder << " (was "
                          << m_kFolder << ")";
            if (chdir(m_kFolder.c_str()) != 0)
                ADD_FAILURE() << "cannot go back to " << m_kFolder;
        }
    }

private:
    std::map<std::string, std::string> m_kEnvironment;
    std::string m_kFolder;
};

// Listeners added before main are kept by InitGoogleTest.
const bool s_bAdded = []()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new CProcessLeakCheck);
    return true;
}();
} // namespace
