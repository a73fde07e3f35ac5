// Test helper for the Windows end-to-end tests: runs a program in this console and writes
// down the console's state (input and output modes, code pages, cursor, colours) before and
// after it, and its exit code, so a test can see that the program gave the console back.
//   console_probe REPORT PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string state() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD in_mode = 0, out_mode = 0;
    GetConsoleMode(in, &in_mode);
    GetConsoleMode(out, &out_mode);
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(out, &cursor);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    char line[200];
    std::snprintf(line, sizeof line, "input-mode=%lx output-mode=%lx input-cp=%u output-cp=%u cursor=%lu/%d attributes=%x",
                  in_mode, out_mode, GetConsoleCP(), GetConsoleOutputCP(), cursor.dwSize,
                  cursor.bVisible ? 1 : 0, info.wAttributes);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: console_probe REPORT PROGRAM\n", stderr);
        return 2;
    }
    const char* report = argv[1];
    std::string command = std::string("\"") + argv[2] + "\"";

    const std::string before = state();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "console_probe: cannot start %s (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    const std::string after = state();

    if (std::FILE* f = std::fopen(report, "wb")) {
        std::fprintf(f, "before %s\nafter %s\nexit %lu\n", before.c_str(), after.c_str(), code);
        std::fclose(f);
    }
    return 0;
}
