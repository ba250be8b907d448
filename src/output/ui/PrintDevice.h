#pragma once

class Prompter;
class QString;
class QWidget;
class Sheet;

// Printing a sheet's pages on the system's printer. Each call gives false when there is
// no printer (the caller tells the user in its own words) or the user cancelled.
namespace PrintDevice {

bool hasPrinter();
// At once on the default printer, without a dialog.
bool printNow(const Sheet& sheet);
// Through Qt's print dialog.
bool printWithDialog(const Sheet& sheet, QWidget* parent);
// The printer's page setup dialog.
bool printerSetup(QWidget* parent);

// Without a printer the pages can still go on paper later: noPrinterText is said with the
// question whether to save them as PDF, and the file asked for.
void offerPdf(const Sheet& sheet, Prompter& prompter, const QString& noPrinterText);
// The sheet's pages into a PDF file the user names; a failure is said.
void savePdf(const Sheet& sheet, Prompter& prompter);

} // namespace PrintDevice
