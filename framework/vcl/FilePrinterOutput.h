// For tests: what the set-up's default printer, a PostScript printer writing each job into the prefix's
// printer-output.ps, put on its pages.
#pragma once

#include <string>
#include <vector>

// The file the printer writes (empty without a prefix).
std::string FilePrinterOutputPath();
// What the printer's last job shows: each drawn glyph as its character (a blank for a space), each page's text
// followed by a form feed.
std::string FilePrinterText();
// The point sizes of the fonts the printer's last job set, in the order it set them: a font's matrix ("[83 0 0 -83
// 0 0] makefont") in the page's device units ("72 600 div 72 600 div scale").
std::vector<double> FilePrinterFontSizes();
