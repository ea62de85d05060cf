/*
 * Checks the path helpers against tables of inputs and expected results. JoinPath joins a folder
 * and a name. IsValidInstallPath accepts or refuses drive and UNC paths. FileNamePart, BaseName
 * and ParentPath split a path apart. StripTrailingSlash edits a buffer in place. Results that come
 * back as allocated text go through Take so they can be compared as std::string.
 */
#include <gtest/gtest.h>
#include <string>
#include "paths.h"
#include "test_util.h"

TEST(JoinPath, Table) {
    // JoinPath removes at most one backslash from the end of the folder and one from the start of
    // the name, then puts a single backslash between them. So "C:\App\\" and "\\bin" keep one
    // backslash each and end up with three in a row. A name whose second character is a colon
    // replaces the folder. An empty or null name returns the folder untouched, even "C:\". An
    // empty or null folder gives "\" followed by the name.
    struct { const char* folder; const char* name; const char* joined; } cases[] = {
        {"C:\\App\\", "\\bin", "C:\\App\\bin"},
        {"C:\\App", "bin", "C:\\App\\bin"},
        {"C:\\App\\", "bin", "C:\\App\\bin"},
        {"C:\\App", "\\bin", "C:\\App\\bin"},
        {"C:\\App\\\\", "\\\\bin", "C:\\App\\\\\\bin"},   // only one separator each side
        {"C:\\App", "D:\\Data", "D:\\Data"},
        {"C:\\App", "x:", "x:"},
        {"C:\\App", "", "C:\\App"},
        {"C:\\", "", "C:\\"},
        {"C:\\App", nullptr, "C:\\App"},
        {"", "bin", "\\bin"},
        {nullptr, "bin", "\\bin"},
        {"C:\\App/", "bin", "C:\\App/\\bin"},   // a slash is not a separator here
    };
    // Null pointers are streamed as "null", because streaming a null const char* is undefined.
    for (auto& c : cases)
        EXPECT_EQ(Take(JoinPath(c.folder, c.name)), c.joined)
            << (c.folder ? c.folder : "null") << " + " << (c.name ? c.name : "null");
}

TEST(IsValidInstallPath, Accepted) {
    // Accepted forms are a drive letter of either case with a colon, optionally followed by
    // backslash-separated parts, or \\server\share with further parts. Spaces, dots, bytes above
    // 0x7F and one-character server names all pass.
    for (const char* path : {"C:", "c:", "C:\\", "C:\\Folder", "z:\\a b\\c.d\\", "C:\\Caf\xE9",
                             "\\\\server\\share", "\\\\server\\share\\dir", "\\\\s\\x",
                             "\\\\server\\\xE9t\xE9"})
        EXPECT_TRUE(IsValidInstallPath(path)) << path;
}

TEST(IsValidInstallPath, Refused) {
    // Refused forms include a missing colon, a missing backslash after the colon, a second colon,
    // any doubled backslash after the start, a digit as drive, relative paths, forward slashes and
    // the characters ? * < > |. UNC paths with no share, an empty part or a third leading
    // backslash are refused too.
    for (const char* path : {"", "C", "Cx", "C:Folder", "C:\\a:b", "C:\\a\\\\b", "C:\\a\\\\",
                             "1:\\x", "\\Folder", "Folder\\Sub", "folder", ".\\x",
                             "C:\\a?", "C:\\a*", "C:/a", "C:\\a<b", "C:\\a>b", "C:\\a|b",
                             "\\\\server", "\\\\server\\", "\\\\\\server\\share", "\\\\server\\\\share",
                             "\\\\server\\share\\\\x", "\\\\\\", "\\\\"})
        EXPECT_FALSE(IsValidInstallPath(path)) << path;
    EXPECT_FALSE(IsValidInstallPath(nullptr));
}

TEST(PathParts, Table) {
    // FileNamePart gives the text after the last backslash. BaseName also drops the last dot and
    // what follows, so "setup.tar.gz" becomes "setup.tar" and ".hidden" becomes empty. ParentPath
    // gives the text before the last backslash, or the whole path when there is none. A slash
    // never splits a path.
    struct { const char* path; const char* file; const char* base; const char* parent; } cases[] = {
        {"C:\\App\\setup.tar.gz", "setup.tar.gz", "setup.tar", "C:\\App"},
        {"C:\\App\\", "", "", "C:\\App"},
        {"readme", "readme", "readme", "readme"},
        {"C:\\x.d\\noext", "noext", "noext", "C:\\x.d"},
        {"C:\\.hidden", ".hidden", "", "C:"},
        {"a/b.c", "a/b.c", "a/b", "a/b.c"},
    };
    for (auto& c : cases) {
        // FileNamePart returns a pointer into the given path, so it is compared by content with
        // STREQ rather than through Take.
        EXPECT_STREQ(FileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(Take(BaseName(c.path)), c.base) << c.path;
        EXPECT_EQ(Take(ParentPath(c.path)), c.parent) << c.path;
    }
    // Null input gives an empty string here.
    EXPECT_EQ(Take(BaseName(nullptr)), "");
    EXPECT_EQ(Take(ParentPath(nullptr)), "");
}

TEST(StripTrailingSlash, RemovesOneBackslashOrSlash) {
    // Exactly one trailing backslash or slash is removed per call, so "C:\App\\" keeps one. A lone
    // "\" becomes empty.
    struct { const char* in; const char* out; } cases[] = {
        {"C:\\App\\", "C:\\App"}, {"C:\\App/", "C:\\App"}, {"C:\\App\\\\", "C:\\App\\"},
        {"C:\\App", "C:\\App"}, {"\\", ""}, {"", ""},
    };
    for (auto& c : cases) {
        // Copying into a std::string gives the function a writable buffer to put its terminating
        // NUL into.
        std::string buffer = c.in;
        StripTrailingSlash(buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.out) << c.in;
    }
    // A null buffer must simply return.
    StripTrailingSlash(nullptr);
}
