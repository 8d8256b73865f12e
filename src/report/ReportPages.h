#pragma once
// The pages of a PDF report: A4 landscape at 300 device units per inch, the fonts, and a
// writer that sets text downwards, starting a new page when the next block does not fit;
// every page carries the report's name and its number at the bottom.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <QIODevice>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace navorel {

inline constexpr int Resolution = 300; // device units per inch
inline constexpr double PageMarginMm = 12;

inline double Mm(double mm) { return mm * Resolution / 25.4; }

inline QFont SansFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

inline QFont MonoFont(double points) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    return font;
}

// A4 landscape with the report's margins, at Resolution.
inline void SetReportPageLayout(QPdfWriter &pdf) {
    pdf.setResolution(Resolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm),
                                  QPageLayout::Millimeter));
}

// Writes text downwards on the pages of the report, starting a new page when the next
// block does not fit; every page carries its number at the bottom.
class PageWriter {
  public:
    PageWriter(QPdfWriter &pdf, QPainter &painter, QString footer)
        : pdf_(pdf), painter_(painter), footer_(std::move(footer)) {
        width_ = pdf.width();
        height_ = pdf.height() - Mm(6);
        Footer();
    }

    double Width() const { return width_; }
    double Top() const { return y_; }
    double Left() const { return height_ - y_; }
    void Advance(double h) { y_ += h; }

    void NewPage() {
        pdf_.newPage();
        ++page_;
        y_ = 0;
        Footer();
    }

    void Ensure(double h) {
        if (y_ + h > height_)
            NewPage();
    }

    void Title(const QString &text) { Block(text, SansFont(16, true), Mm(3)); }
    void Heading(const QString &text, double left = 0) {
        Ensure(Mm(16));
        y_ += Mm(2);
        Block(text, SansFont(11, true), Mm(1.5), left);
    }
    void SetTop(double y) { y_ = y; }
    void Paragraph(const QString &text) { Block(text, SansFont(8.5), Mm(1.5)); }

    // A line of cells at the given left edges (device units) and widths; right-aligned
    // cells for numbers.
    struct Cell {
        QString Text;
        double Left;
        double Width;
        bool Right = false;
        const QFont *Font = nullptr; // the row's font when none
    };
    void Row(const std::vector<Cell> &cells, const QFont &font) {
        double h = QFontMetricsF(font, &pdf_).height();
        for (const Cell &cell : cells)
            if (cell.Font != nullptr)
                h = std::max(h, QFontMetricsF(*cell.Font, &pdf_).height());
        h *= 1.15;
        Ensure(h);
        for (const Cell &cell : cells) {
            const QFont &f = cell.Font != nullptr ? *cell.Font : font;
            painter_.setFont(f);
            const QString shown =
                QFontMetricsF(f, &pdf_).elidedText(cell.Text, Qt::ElideMiddle, cell.Width);
            painter_.drawText(QRectF(cell.Left, y_, cell.Width, h),
                              (cell.Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              shown);
        }
        y_ += h;
    }

  private:
    void Block(const QString &text, const QFont &font, double after, double left = 0) {
        painter_.setFont(font);
        const double width = width_ - left;
        const QRectF bounds =
            painter_.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
        Ensure(bounds.height());
        painter_.drawText(QRectF(left, y_, width, bounds.height()),
                          Qt::TextWordWrap | Qt::AlignLeft, text);
        y_ += bounds.height() + after;
    }

    void Footer() {
        painter_.save();
        painter_.setFont(SansFont(7));
        painter_.setPen(QColor(90, 90, 90));
        painter_.drawText(QRectF(0, pdf_.height() - Mm(4), width_, Mm(4)),
                          Qt::AlignRight | Qt::AlignBottom,
                          QStringLiteral("%1, page %2").arg(footer_).arg(page_));
        painter_.restore();
    }

    QPdfWriter &pdf_;
    QPainter &painter_;
    double width_ = 0;
    double height_ = 0;
    double y_ = 0;
    QString footer_;
    int page_ = 1;
};

// Draws the pages of a report titled title into the open file: A4 landscape, the title in
// every page's footer. False when the PDF cannot be drawn.
inline bool DrawReportPages(QIODevice &file, const QString &title,
                            const std::function<void(PageWriter &, QPainter &)> &draw) {
    QPdfWriter pdf(&file);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Navorel"));
    SetReportPageLayout(pdf);
    QPainter painter(&pdf);
    if (!painter.isActive())
        return false;
    PageWriter page(pdf, painter, title);
    draw(page, painter);
    return true;
}

} // namespace navorel
