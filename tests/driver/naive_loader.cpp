// naive_loader: loads libraries the careless way, by bare name, so that a
// copy planted beside it wins when the loader's search lets it. Used to show
// that the planted-library test can fail. It imports version.dll statically
// and loads the names given on its command line with LoadLibraryA; for each
// it prints "NAME PATH" (the file that was loaded) or "NAME -".
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv) {
    char self[MAX_PATH], path[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    DWORD ignored;
    GetFileVersionInfoSizeA(self, &ignored);  // the static import
    HMODULE version = GetModuleHandleA("version.dll");
    if (version && GetModuleFileNameA(version, path, MAX_PATH)) printf("version.dll %s\n", path);
    for (int i = 1; i < argc; ++i) {
        HMODULE m = LoadLibraryA(argv[i]);
        if (m && GetModuleFileNameA(m, path, MAX_PATH)) printf("%s %s\n", argv[i], path);
        else printf("%s -\n", argv[i]);
    }
    return 0;
}
