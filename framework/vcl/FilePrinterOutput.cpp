#include "vcl/FilePrinterOutput.h"

#include <cstdio>
#include <cstdlib>
#include <map>

std::string FilePrinterOutputPath()
{
    const char* prefix = std::getenv("WINEPREFIX");
    return prefix ? std::string("Z:") + prefix + "/printer-output.ps" : std::string();
}

namespace {

// A glyph's character by the glyph's name: a letter names itself. A font whose space is also its no-break space
// names the glyph by the latter.
char GlyphCharacter(const std::string& name)
{
    static const std::map<std::string, char> named = {
        {"space", ' '},      {"uni00A0", ' '},    {"period", '.'},      {"comma", ','},       {"hyphen", '-'},
        {"colon", ':'},      {"semicolon", ';'},  {"exclam", '!'},      {"question", '?'},    {"quoteright", '\''},
        {"parenleft", '('},  {"parenright", ')'}, {"bullet", '\x95'},   {"zero", '0'},        {"one", '1'},
        {"two", '2'},        {"three", '3'},      {"four", '4'},        {"five", '5'},        {"six", '6'},
        {"seven", '7'},      {"eight", '8'},      {"nine", '9'}};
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
        if (current.rfind("%%Page:", 0) == 0 || current.rfind("%%Trailer", 0) == 0) {
            if (inPage) text += '\f';
            inPage = current[2] == 'P';
            continue;
        }
        const size_t show = current.find(" glyphshow");
        if (current[0] == '/' && show != std::string::npos) text += GlyphCharacter(current.substr(1, show - 1));
    }
    std::fclose(file);
    return text;
}
