/*
 * Paints a bar chart from ChartData into a frame: a white background and outline, a legend column
 * on the right, a value axis in round steps on the left, and grouped bars above the category
 * names. All sizes come from a font whose pixel height follows the frame, so the same call serves
 * screen and paper. The painter state is saved on entry and restored on both exits, including the
 * early return when the plot is too small or there are no categories.
 */
#include "book/view/ChartPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// Colours repeat after the table's eight entries. In monochrome they become greys whose value
// rises with the index: series 0 is 40, series 1 is 60 and series 7 is 180.
QColor seriesColor(int i, bool mono) {
    static const QRgb colors[] = {0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000,
                                  0x5B9BD5, 0x70AD47, 0x264478, 0x9E480E};
    const int n = int(sizeof(colors) / sizeof(colors[0]));
    if (mono)
        return QColor::fromHsv(0, 0, 40 + (i * 160 / n) % 200);
    return QColor(colors[i % n]);
}

QString axisText(double v) {
    // Up to ten significant digits, with a comma as the decimal separator.
    return QString::number(v, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

double ChartPainter::axisStep(double span, int lines) {
    // A span that is zero, negative or NaN, or fewer than one line, falls back to a step of 1.
    if (!(span > 0) || lines < 1)
        return 1;
    // The step is the first of 1, 2, 5 or 10 times the power of ten at or below span / lines that
    // covers the raw step. Span 8 over 5 lines gives raw 1.6 and step 2, span 37 gives 7.4 and
    // step 10, and span 0.3 gives 0.06 and step 0.1.
    const double raw = span / lines;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

void ChartPainter::paint(QPainter& p, const QRect& frame, bool mono) const {
    p.save();
    p.setClipRect(frame);
    p.fillRect(frame, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    QFont font = p.font();
    // Text size follows the frame: a 220-pixel-tall frame gets 10-pixel text, and the clamp keeps
    // it between 8 and 12.
    font.setPixelSize(std::clamp(frame.height() / 22, 8, 12));
    p.setFont(font);
    const QFontMetrics fm(font);
    const int pad = fm.height() / 2 + 2;

    // Legend on the right, at most a third of the width.
    int legendWidth = 0;
    for (const ChartData::Series& s : m_data.series)
        legendWidth = std::max(legendWidth, fm.horizontalAdvance(s.name) + fm.height() + 6);
    // The legend is as wide as the longest name plus its swatch, but never more than a third of
    // the frame.
    legendWidth = std::min(legendWidth, frame.width() / 3);
    const QRect legend(frame.right() - legendWidth - pad, frame.top() + pad, legendWidth,
                       frame.height() - 2 * pad);
    // Legend rows are one text line plus 2 pixels apart. Rows that would pass the legend's bottom
    // are dropped, and long names are elided.
    for (size_t i = 0; i < m_data.series.size(); ++i) {
        const int y = legend.top() + int(i) * (fm.height() + 2);
        if (y + fm.height() > legend.bottom())
            break;
        p.fillRect(QRect(legend.left(), y + 2, fm.height() - 4, fm.height() - 4),
                   seriesColor(int(i), mono));
        p.drawText(QRect(legend.left() + fm.height(), y, legendWidth - fm.height(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_data.series[i].name, Qt::ElideRight, legendWidth - fm.height()));
    }

    const double lo = m_data.minValue(), hi = m_data.maxValue();
    const double step = axisStep(hi - lo, 5);
    // The axis ends are the data range widened to whole steps: values 3 to 37 with step 10 give 0
    // to 40. The max keeps at least one step when all values sit on one multiple.
    const double bottom = std::floor(lo / step) * step;
    const double ceiling = std::max(bottom + step, std::ceil(hi / step) * step);
    int axisWidth = 0;
    // The half-step tolerance keeps the top line from being lost to rounding drift in the repeated
    // addition. The widest label sets the axis width.
    for (double v = bottom; v <= ceiling + step / 2; v += step)
        axisWidth = std::max(axisWidth, fm.horizontalAdvance(axisText(v)));
    // Room above the plot for half of the top axis label.
    const int top = frame.top() + pad + fm.height() / 2;
    // The plot lies between the value labels and the legend, leaving one text line plus 2 pixels
    // below it for the category names.
    const QRect plot(frame.left() + pad + axisWidth + 4, top,
                     legend.left() - pad - (frame.left() + pad + axisWidth + 4),
                     frame.bottom() - pad - fm.height() - 2 - top);
    if (plot.width() < 10 || plot.height() < 10 || m_data.categories.isEmpty()) {
        p.restore();
        return;
    }
    auto yOf = [&](double v) {
        // Maps bottom to the plot's bottom edge and ceiling to its top. Ceiling is always at least
        // one step above bottom, so the divisor is never zero.
        return plot.bottom() - int(std::lround((v - bottom) / (ceiling - bottom) * plot.height()));
    };
    p.setPen(QColor(0xD0, 0xD0, 0xD0));
    for (double v = bottom; v <= ceiling + step / 2; v += step) {
        const int y = yOf(v);
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(frame.left() + pad, y - fm.height() / 2, axisWidth, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, axisText(v));
    }

    const int groups = int(m_data.categories.size());
    const int bars = std::max(1, int(m_data.series.size()));
    // Each category gets an equal slot, and its bars share the middle 80%. A 400-pixel plot with 4
    // categories and 2 series gives 100-pixel slots, a 10-pixel margin and 40-pixel bars.
    const double slot = double(plot.width()) / groups;
    const double barWidth = std::max(1.0, slot * 0.8 / bars);
    // Bars grow from the line of value 0, up for positive values and down for negative ones.
    const int zero = yOf(0);
    for (int g = 0; g < groups; ++g) {
        const double x0 = plot.left() + g * slot + slot * 0.1;
        for (int b = 0; b < int(m_data.series.size()); ++b) {
            const auto& v = m_data.series[size_t(b)].values[size_t(g)];
            // A missing value leaves a gap in its group.
            if (!v)
                continue;
            const int y = yOf(*v);
            // Each bar is at least 1 pixel each way and one pixel narrower than its share, which
            // separates neighbouring series.
            const QRect bar(int(x0 + b * barWidth), std::min(y, zero),
                            std::max(1, int(barWidth) - 1), std::max(1, std::abs(zero - y)));
            p.fillRect(bar, seriesColor(b, mono));
        }
        p.setPen(Qt::black);
        const QRect label(int(plot.left() + g * slot), plot.bottom() + 2, int(slot), fm.height());
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(m_data.categories[g], Qt::ElideRight, int(slot)));
    }
    p.setPen(Qt::black);
    // The zero line and the value axis are drawn last, so they lie over the bars.
    p.drawLine(plot.left(), zero, plot.right(), zero);
    p.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());
    p.restore();
}
