/*
 * Lets the user replace the supplier of one item row on a result sheet marked "Svod" with another
 * offer for that row. The offers come from the next sheet, marked "Sort", and the suppliers' own
 * sheet follows that one. opensAt checks the sheet pair and the row. The constructor reads the
 * row's current supplier, volume, price, cost, requested amount and offers. figures gives
 * comparison values for one offer. apply writes an offer into the row, or into every row with the
 * same current supplier, as one undo step.
 */
#include "tender/SupplierReplacement.h"

#include "table/IdentModel.h"
#include "table/TableLayout.h"
#include "tender/TenderController.h"
#include "book/format/BookLocale.h"
#include "book/model/UndoStack.h"
#include "book/model/Workbook.h"

#include <cmath>

using namespace TableLayout;

namespace {

// The value is rounded to hundredths before formatting, e.g. 3.14159 gives 314.159, then 314, then
// 3.14 and "3.14", and the point is then swapped for the book's decimal separator.
QString twoDecimals(double v) {
    return QString::number(std::round(v * 100) / 100, 'f', 2)
        .replace(QLatin1Char('.'), BookLocale::decimalSeparator());
}

} // namespace

bool SupplierReplacement::opensAt(const IdentModel& model, int sheet, int row) {
    const Workbook& b = model.book();
    if (!model.isInstanceSheet(sheet) || !model.isInstanceSheet(sheet + 1) ||
        TenderController::markOf(b, sheet) != QLatin1String("Svod") ||
        TenderController::markOf(b, sheet + 1) != QLatin1String("Sort"))
        return false;
    // The total row at the bottom is no item.
    return row >= model.firstBodyRow() && row < b.sheet(sheet).lastRow();
}

SupplierReplacement::SupplierReplacement(IdentModel& model, int svod, int row)
    : m_model(model), m_book(model.book()), m_svod(svod), m_sort(svod + 1), m_row(row) {
    const Sheet& sh = m_book.sheet(m_svod);
    m_current = sh.text(row, TenderController::kSvodSupplier);
    numberAt(sh, row, TenderController::kSvodVolume, m_volume);
    numberAt(sh, row, TenderController::kSvodPrice, m_price);
    numberAt(sh, row, TenderController::kSvodCost, m_cost);
    m_requested = requestedOf(row);
    m_offers = offersOf(row);
    // With fewer than two offers there is nothing to switch to, and the cleared list makes figures
    // and apply return early.
    if (m_offers.size() < 2)
        m_offers.clear();
}

QString SupplierReplacement::item() const {
    // The result sheets may carry no item texts: the suppliers' sheets do.
    auto text = [this](int col) {
        const QString t = m_book.sheet(m_svod).text(m_row, col);
        // The Svod text is used as it stands unless it is empty and the sheet after Sort is an
        // instance sheet.
        if (!t.isEmpty() || !m_model.isInstanceSheet(m_sort + 1))
            return t;
        return m_book.sheet(m_sort + 1).text(m_row, col);
    };
    return text(kSideCol) + QLatin1Char('\n') + text(3) + QStringLiteral("  ") + text(4);
}

double SupplierReplacement::requestedOf(int row) const {
    double v = 0;
    numberAt(m_book.sheet(m_sort), row, TenderController::kRequested, v);
    return v;
}

std::vector<TenderOffer> SupplierReplacement::offersOf(int row) const {
    const Sheet& sh = m_book.sheet(m_sort);
    double count = 0;
    // Column 1 holds the offer count, and a missing number leaves 0, so there are no offers. Offer
    // i uses columns 6 + 3i for price, volume and supplier, so offer 2 reads columns 12, 13 and
    // 14.
    numberAt(sh, row, 1, count);
    std::vector<TenderOffer> offers;
    for (int i = 0; i < int(count); ++i) {
        const int c = 6 + 3 * i;
        TenderOffer o;
        numberAt(sh, row, c, o.price);
        numberAt(sh, row, c + 1, o.volume);
        o.supplier = sh.text(row, c + 2);
        offers.push_back(o);
    }
    return offers;
}

SupplierReplacement::Figures SupplierReplacement::figures(int offer) const {
    Figures f;
    // An index outside the offers gives default Figures.
    if (offer < 0 || offer >= int(m_offers.size()))
        return f;
    const TenderOffer& o = m_offers[size_t(offer)];
    f.price = o.price;
    f.cost = o.volume * o.price;
    // The deficit turns negative when the offer's volume exceeds the requested amount.
    f.deficit = m_requested - o.volume;
    double percent = 0;
    // The percent text is set only when PercentAbove reports a value; otherwise it keeps its
    // default.
    if (PercentAbove(o.price, m_price, percent))
        f.percent = twoDecimals(percent) + QLatin1Char('%');
    // Rounding comes before the sign test, so a difference of 0.004 becomes 0 and shows "0.00"
    // without a plus.
    const double deviation = std::round((f.cost - m_cost) * 100) / 100;
    f.deviation = (deviation > 0 ? QStringLiteral("+") : QString()) + twoDecimals(deviation);
    return f;
}

void SupplierReplacement::write(int row, const TenderOffer& o) {
    m_book.setNumber(m_svod, row, TenderController::kSvodVolume, o.volume);
    m_book.setNumber(m_svod, row, TenderController::kSvodPrice, o.price);
    // The cost is recomputed from the written volume and price, not copied from the sheet.
    m_book.setNumber(m_svod, row, TenderController::kSvodCost, o.volume * o.price);
    m_book.setText(m_svod, row, TenderController::kSvodSupplier, o.supplier);
}

int SupplierReplacement::apply(int offer, bool everywhere) {
    if (offer < 0 || offer >= int(m_offers.size()))
        return 0;
    const TenderOffer chosen = m_offers[size_t(offer)];
    int written = 0;
    // The undo group and the update bracket close in reverse order at the end, so all writes undo
    // as one step.
    m_book.undoStack().begin(QStringLiteral("Замена поставщика"));
    m_book.beginUpdate();
    if (!everywhere) {
        write(m_row, chosen);
        written = 1;
    } else {
        const Sheet& sh = m_book.sheet(m_svod);
        // The last row is left out, as in opensAt.
        const int last = sh.lastRow() - 1;
        for (int r = m_model.firstBodyRow(); r <= last; ++r) {
            // Rows are matched on the supplier the chosen row had at construction. Each matching
            // row gets its own offer from the chosen supplier, with that row's price and volume,
            // and only the first such offer is used.
            if (sh.text(r, TenderController::kSvodSupplier) != m_current)
                continue;
            const std::vector<TenderOffer> offers = offersOf(r);
            if (offers.size() < 2)
                continue;
            for (const TenderOffer& o : offers)
                if (o.supplier == chosen.supplier) {
                    write(r, o);
                    ++written;
                    break;
                }
        }
    }
    m_book.endUpdate();
    m_book.undoStack().end();
    return written;
}
