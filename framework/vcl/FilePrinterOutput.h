// For tests: what the set-up's default printer, a PostScript printer writing each job into the prefix's
// printer-output.ps, put on its pages.
#pragma once

#include <string>

// The file the printer writes (empty without a prefix).
std::string FilePrinterOutputPath();
// What the printer's last job shows: each drawn glyph as its character (a blank for a space), each page's text
// followed by a form feed.
std::string FilePrinterText();
