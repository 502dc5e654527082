// A sheet's page setup as the worksheet reader finds it: paper, scaling,
// orientation, margins, header and footer, centring and print flags. Only
// saving uses it.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

// The three sections of a page header or footer ("&L", "&C", "&R").
struct TXLSHeaderFooter {
  std::u16string Left;
  std::u16string Center;
  std::u16string Right;
};

struct TXLSPageSetup {
  uint16_t PaperSize = 0;
  uint16_t PrintScale = 100;  // percent, 10..400
  uint16_t FitToWidth = 1;    // pages across
  uint16_t FitToHeight = 1;   // pages down
  bool FitToPages = false;    // fit to FitToWidth x FitToHeight rather than scale
  bool Portrait = true;
  // Margins in inches.
  double HeaderMargin = 0.5;
  double FooterMargin = 0.5;
  double LeftMargin = 0.75;
  double RightMargin = 0.75;
  double TopMargin = 1.0;
  double BottomMargin = 1.0;
  TXLSHeaderFooter Header;
  TXLSHeaderFooter Footer;
  bool CenterHorizontally = false;
  bool CenterVertically = false;
  bool PrintHeadings = false;
  bool PrintGridlines = false;
};

}  // namespace tarnwick
