#pragma once
// The parts of a path, taken from its text alone (nothing is asked of the
// file system): the folder that holds it, its file name and its extension.
// The last '/' divides folder from name, so a path that ends in '/' names
// no file: its file name is empty and its folder is the path without that
// '/'. A folder never ends in '/' except the root itself.

#include <string>

namespace Platform
{
// "/a/b.jpg" -> "/a", "/b.jpg" -> "/", "b.jpg" -> ".", "/a/b/" -> "/a/b";
// slashes repeated before the name count as one ("/a//b" -> "/a").
std::string FolderOf(const std::string& kPath);

// After the last '/': "/a/b.jpg" -> "b.jpg", "b.jpg" -> "b.jpg", "/a/" -> "".
std::string FileNameOf(const std::string& kPath);

// The file name's last '.' and what follows, as written: "/a/b.tar.Gz" ->
// ".Gz", "/a.d/b" -> "", "b." -> ".", "/a/.jpg" -> ".jpg".
std::string ExtensionOf(const std::string& kPath);

// The extension in lower case (ASCII letters only): "/a/B.JPG" -> ".jpg".
std::string LowerExtension(const std::string& kPath);
} // namespace Platform
