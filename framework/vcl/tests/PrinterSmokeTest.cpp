// The machine's default printer: present, Letter-sized, and printing a page into a file.
#include "rtl/WinApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns an empty string when there is no default printer or its name does not fit the buffer,
// and the test reads empty as missing.
std::string DefaultPrinterName()
{
    char name[256];
    // The size is in and out: the buffer size goes in, and the length written comes out.
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

// The printer's own settings, asked for upright: a print dialog earlier in this process leaves the orientation it
// was given as the driver's default.
std::vector<char> UprightMode(const std::string& printer)
{
    std::vector<char> mode;
    HANDLE handle = nullptr;
    // If the printer cannot be opened, an empty buffer is returned, which the caller reports as
    // unreadable settings.
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, nullptr)) return mode;
    // With no output buffer and no mode flags, the call returns the bytes needed for the full
    // DEVMODE, including the driver's private part. That is why a char buffer is used and not a
    // bare DEVMODEA.
    const LONG size = DocumentPropertiesA(nullptr, handle, const_cast<char*>(printer.c_str()), nullptr, nullptr, 0);
    if (size > 0) {
        mode.resize(size_t(size));
        auto* devmode = reinterpret_cast<DEVMODEA*>(mode.data());
        if (DocumentPropertiesA(nullptr, handle, const_cast<char*>(printer.c_str()), devmode, nullptr,
                                DM_OUT_BUFFER) == IDOK) {
            // The orientation is changed only after DM_OUT_BUFFER has filled in the current
            // settings. Setting DM_ORIENTATION in dmFields makes CreateDCA apply it.
            devmode->dmOrientation = DMORIENT_PORTRAIT;
            devmode->dmFields |= DM_ORIENTATION;
        } else {
            mode.clear();
        }
    }
    // Reached on every path after a successful open, so the handle is never left open.
    ClosePrinter(handle);
    return mode;
}

std::string ReadFile(const char* path)
{
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

TEST(PrinterSmoke, DefaultPrinterPrintsAPageToAFile)
{
    const std::string printer = DefaultPrinterName();
    ASSERT_FALSE(printer.empty()) << "no default printer";

    std::vector<char> mode = UprightMode(printer);
    ASSERT_FALSE(mode.empty()) << "the printer's settings cannot be read";
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, reinterpret_cast<DEVMODEA*>(mode.data()));
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    // At 600 dpi, Letter is 600*17/2 = 5100 by 600*11 = 6600 device pixels.
    EXPECT_EQ(dpi, 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), dpi * 17 / 2);  // Letter: 8.5 by 11 inches
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), dpi * 11);

    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    // GetTempFileNameA creates an empty file with a unique name and writes that name over the
    // directory in the same buffer.
    GetTempFileNameA(path, "prn", 0, path);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "smoke";
    // lpszOutput sends the job into the temporary file rather than to the device.
    doc.lpszOutput = path;
    ASSERT_GT(StartDocA(dc, &doc), 0);
    StartPage(dc);
    TextOutA(dc, 100, 100, "Hello", 5);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);

    const std::string output = ReadFile(path);
    DeleteFileA(path);
    // rfind(..., 0) == 0 checks for a prefix: the file must start with the PostScript header and
    // declare one page.
    EXPECT_EQ(output.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(output.find("%%Pages: 1"), std::string::npos);
}
