/*
 * Reads the PostScript file the test printer writes under the Wine prefix and scans it line by
 * line: FilePrinterText collects the shown glyphs page by page, and FilePrinterFontSizes collects
 * the point size at each font selection. Each call reopens the file and returns an empty result
 * when it is missing.
 */
#include "vcl/FilePrinterOutput.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

std::string FilePrinterOutputPath()
{
    const char* prefix = std::getenv("WINEPREFIX");
    // Wine's Z: drive reaches the host's file system, so the prefix's host path is prefixed with
    // Z:.
    return prefix ? std::string("Z:") + prefix + "/printer-output.ps" : std::string();
}

namespace {

// A glyph's character by the glyph's name: a letter names itself. A font whose space is also its no-break space
// names the glyph by the latter.
char GlyphCharacter(const std::string& name)
{
    static const std::map<std::string, char> named = {
        {"space", ' '},      {"uni00A0", ' '},    {"period", '.'},      {"comma", ','},       {"hyphen", '-'},
        {"uni00AD", '-'},
        {"colon", ':'},      {"semicolon", ';'},  {"exclam", '!'},      {"question", '?'},    {"quoteright", '\''},
        {"parenleft", '('},  {"parenright", ')'}, {"bullet", '\x95'},   {"zero", '0'},        {"one", '1'},
        {"two", '2'},        {"three", '3'},      {"four", '4'},        {"five", '5'},        {"six", '6'},
        {"seven", '7'},      {"eight", '8'},      {"nine", '9'}};
    // A one-character name, such as "Q", is the character itself; any unlisted longer name yields
    // '~'.
    if (name.size() == 1) return name[0];
    const auto found = named.find(name);
    return found == named.end() ? '~' : found->second;
}

}  // namespace

// The printer's PostScript shows each glyph by name ("/Q glyphshow"); "%%Page:" begins a page.
std::string FilePrinterText()
{
    std::string text;
    FILE* file = std::fopen(FilePrinterOutputPath().c_str(), "rb");
    if (!file) return text;
    bool inPage = false;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        const std::string current(line);
        // A page or trailer marker closes the previous page with a form feed. Only %%Page: sets
        // inPage, so the trailer ends the last page without opening a new one.
        if (current.rfind("%%Page:", 0) == 0 || current.rfind("%%Trailer", 0) == 0) {
            if (inPage) text += '\f';
            inPage = current[2] == 'P';
            continue;
        }
        const size_t show = current.find(" glyphshow");
        // For example, "/Q glyphshow" yields the name "Q".
        if (current[0] == '/' && show != std::string::npos) text += GlyphCharacter(current.substr(1, show - 1));
    }
    std::fclose(file);
    return text;
}

std::vector<double> FilePrinterFontSizes()
{
    static const std::regex scale(R"(72 (\d+) div 72 \d+ div scale\s*)");
    static const std::regex matrix(R"(\[(\d+) 0 0 -\d+ 0 0\]\s*)");
    std::vector<double> sizes;
    FILE* file = std::fopen(FilePrinterOutputPath().c_str(), "rb");
    if (!file) return sizes;
    double unitsPerInch = 72;
    double matrixSize = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        const std::string current(line);
        std::smatch match;
        // Keeps the latest scale and matrix; each "makefont setfont" records a size from them. For
        // example, a scale of 600 and a matrix of 83 give 83*72/600 = 9.96 points.
        if (std::regex_match(current, match, scale))
            unitsPerInch = std::stod(match[1]);
        else if (std::regex_match(current, match, matrix))
            matrixSize = std::stod(match[1]);
        else if (current.rfind("makefont setfont", 0) == 0)
            sizes.push_back(matrixSize * 72 / unitsPerInch);
    }
    std::fclose(file);
    return sizes;
}
