#pragma once
// A fresh folder under the temporary folder for one test (or one benchmark
// run), removed with all it holds when it goes out of scope. Made and removed
// with std::filesystem only: no shell ever sees a path.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

class CTempFolder
{
public:
    explicit CTempFolder(const std::string& prefix = "plennix")
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error)
            return;
        std::random_device seed;
        std::mt19937_64 random(((uint64_t)seed() << 32) ^ seed());
        const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::string name = prefix + "-";
            for (int i = 0; i < 10; ++i)
                name += digits[random() % 36];
            // create_directory answers false when the name is taken.
            if (fs::create_directory(base / name, error) && !error)
            {
                m_path = (base / name).string();
                return;
            }
        }
    }
    ~CTempFolder()
    {
        if (m_path.empty() || m_keep)
            return;
        namespace fs = std::filesystem;
        std::error_code error;
        // Open again what a test closed, so that everything can go.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
        for (auto it = fs::recursive_directory_iterator(
                 m_path, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
        {
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(m_path, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // Leaves the folder and what it holds in place (to look at after a run).
    void Keep() { m_keep = true; }

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_path; }
    // The folder with a trailing separator, as page writers and streams take it.
    std::string Folder() const { return m_path + "/"; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file of the given bytes and answers its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = *this / name;
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), (std::streamsize)bytes.size());
        return path;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    bool Exists(const std::string& name) const
    {
        std::error_code error;
        return std::filesystem::exists(*this / name, error);
    }
    // The names in the folder (or in a folder below it), sorted; temporary
    // files left behind show up here.
    std::vector<std::string> Names(const std::string& sub = "") const
    {
        return NamesOf(sub.empty() ? m_path : *this / sub);
    }
    // How many entries the folder (or a folder below it) holds; -1 when it
    // cannot be read.
    int CountEntries(const std::string& sub = "") const
    {
        std::error_code error;
        int count = 0;
        for (std::filesystem::directory_iterator it(sub.empty() ? m_path : *this / sub, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++count;
        return error ? -1 : count;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> NamesOf(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The path with every link resolved; empty when it does not exist.
    static std::string Canonical(const std::string& path)
    {
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(path, error);
        return error ? std::string() : real.string();
    }

private:
    std::string m_path;
    bool m_keep = false;
};

// A file of given bytes in the temporary folder, removed when the test ends.
class CTempFile
{
public:
    explicit CTempFile(const std::string& bytes, const std::string& name = "file")
        : m_folder("plennix-file"), m_path(m_folder.Write(name, bytes))
    {
    }
    const std::string& Path() const { return m_path; }

private:
    CTempFolder m_folder;
    std::string m_path;
};
