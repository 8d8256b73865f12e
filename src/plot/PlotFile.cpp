/*
 * Turns a drawing function into a PNG, SVG or PDF file, choosing the format by the end of the
 * path. Plots and figures have writers of their own, but all of them end in SavePng, WriteSvgFile
 * or WritePdfFile, which open a WholeFileDevice, let Qt write into it and commit it last. A
 * painter has to end before its result is saved or committed, which is why painters live in inner
 * blocks. A failure returns false with a message in error.
 */
#include "plot/PlotFile.h"

#include "io/ResultFiles.h"
#include "plot/WholeFileDevice.h"
#include "state/ExtraOptions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>

namespace navorel {

namespace {

// The picture goes whole into its file or not at all; the error names the file and the
// system's reason.
bool Finish(WholeFileDevice &file, std::string &error) {
    if (file.Commit())
        return true;
    error = "cannot write the picture " + file.Error();
    return false;
}

bool Refused(WholeFileDevice &file, std::string &error) {
    if (file.isOpen())
        return false;
    error = "cannot write the picture " + file.Error();
    return true;
}

// Draws into a painter on a device of the given pixel size.
using Drawing = std::function<void(QPainter &painter, const QRect &device)>;

bool SavePng(const std::string &path, const QImage &image, std::string &error) {
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    if (!image.save(&file, "PNG")) {
        // Given up before the message is made, so that a half-encoded image does not take the
        // file's place. Encoding can fail without the device having an error of its own; the
        // message then names just the path.
        file.Abandon();
        error = "cannot write the picture " + (file.Error().empty() ? path : file.Error());
        return false;
    }
    return Finish(file, error);
}

// resolution 0 leaves the drawing's own (72 dots per inch).
bool WriteSvgFile(const std::string &path, const QSize &size, int resolution, const QString &title,
                  const Drawing &draw, std::string &error) {
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    {
        // At the end of this block the painter goes first, which completes the SVG text, then the
        // generator; Finish must not commit the device before that.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        if (resolution > 0)
            svg.setResolution(resolution);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        QPainter painter(&svg);
        draw(painter, QRect(QPoint(0, 0), size));
    }
    return Finish(file, error);
}

bool WritePdfFile(const std::string &path, const QPageSize &page, int resolution,
                  const QString &title, const Drawing &draw, std::string &error) {
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    bool drawn = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Navorel"));
        // Resolution and layout are set before the painter begins, since they fix the page it
        // opens. Without margins, width() and height() span the whole page: 180 mm at 300 dots per
        // inch is about 2126 dots.
        pdf.setResolution(resolution);
        pdf.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&pdf);
        drawn = painter.isActive();
        if (drawn)
            draw(painter, QRect(0, 0, pdf.width(), pdf.height()));
    }
    if (!drawn) {
        file.Abandon();
        error = "cannot draw the picture " + path;
        return false;
    }
    return Finish(file, error);
}

bool WritePng(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    // A new QImage holds arbitrary pixels, so draw has to paint the whole area itself.
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        draw(painter);
    }
    return SavePng(path, image, error);
}

bool WriteSvg(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    return WriteSvgFile(
        path, size, 0, QStringLiteral("Navorel plot"),
        [&draw](QPainter &painter, const QRect &) { draw(painter); }, error);
}

// One pixel of the plot is one point of the page.
bool WritePdf(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    return WritePdfFile(
        path, QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch), 72,
        QStringLiteral("Navorel plot"),
        [&draw](QPainter &painter, const QRect &) { draw(painter); }, error);
}

constexpr double MmPerInch = 25.4;

// Every format draws the figure the same way; only the device and its size differ.
bool WriteFigurePng(const std::string &path, const FigureSettings &settings,
                    const FigureCanvas &canvas, std::string &error) {
    // Of the values WriteFigurePicture lets through, only 0 takes the default here. Width and
    // Height are pixels for this format, and zero or less gives the plotter's size.
    const double dpi = canvas.Dpi > 0 ? canvas.Dpi : 96;
    const int width =
        canvas.Width > 0 ? static_cast<int>(std::lround(canvas.Width)) : PlotterClientWidth;
    const int height =
        canvas.Height > 0 ? static_cast<int>(std::lround(canvas.Height)) : PlotterClientHeight;
    // Multiplied as double because the product of two ints can overflow: 50000 x 50000 is 2.5e9.
    // Exactly 20000 x 20000 still passes.
    if (static_cast<double>(width) * height > 4e8) {
        error = "cannot draw the picture " + path + ": " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels are more than 400 million";
        return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        error = "cannot draw the picture " + path + ": not enough memory for its image";
        return false;
    }
    // Qt stores whole dots per metre: 96 / 25.4 * 1000 = 3779.5 becomes 3780. DrawFigure gets the
    // unrounded dpi.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / MmPerInch * 1000)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    {
        QPainter painter(&image);
        DrawFigure(painter, QRect(0, 0, width, height), dpi, settings);
    }
    return SavePng(path, image, error);
}

// Holds settings by reference, so the returned function must not outlive them; the writers call it
// before they return.
Drawing FigureDrawing(const FigureSettings &settings, double dpi) {
    return [&settings, dpi](QPainter &painter, const QRect &device) {
        DrawFigure(painter, device, dpi, settings);
    };
}

bool WriteFigureSvg(const std::string &path, const FigureSettings &settings,
                    const FigureCanvas &canvas, std::string &error) {
    const double dpi = canvas.Dpi > 0 ? canvas.Dpi : 96;
    const double widthMm = canvas.Width > 0 ? canvas.Width : 180;
    const double heightMm = canvas.Height > 0 ? canvas.Height : 120;
    // Millimetres become pixels at dpi: the default 180 x 120 mm at 96 gives 680 x 454. The lower
    // bound of 1 keeps a tiny figure from rounding to an empty size.
    const QSize size(std::max(1, static_cast<int>(std::lround(widthMm / MmPerInch * dpi))),
                     std::max(1, static_cast<int>(std::lround(heightMm / MmPerInch * dpi))));
    return WriteSvgFile(path, size, static_cast<int>(std::lround(dpi)),
                        QStringLiteral("Navorel figure"), FigureDrawing(settings, dpi), error);
}

bool WriteFigurePdf(const std::string &path, const FigureSettings &settings,
                    const FigureCanvas &canvas, std::string &error) {
    // Rounded before use so that the page and DrawFigure share one resolution: the device
    // rectangle is measured in these dots.
    const int dpi = static_cast<int>(std::lround(canvas.Dpi > 0 ? canvas.Dpi : 300));
    const QSizeF sizeMm(canvas.Width > 0 ? canvas.Width : 180,
                        canvas.Height > 0 ? canvas.Height : 120);
    return WritePdfFile(path,
                        QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        dpi, QStringLiteral("Navorel figure"), FigureDrawing(settings, dpi), error);
}

} // namespace

bool WriteFigurePicture(const std::string &path, const FigureSettings &settings,
                        const FigureCanvas &canvas, std::string &error) {
    // Written as a negated range test so that NaN is refused along with negative values; 0 passes
    // and selects the format's default.
    if (canvas.Dpi != 0 && !(canvas.Dpi >= MinFigureDpi && canvas.Dpi <= MaxFigureDpi)) {
        error = "cannot draw the picture " + path + ": a resolution of 24 to 2400 dots per inch";
        return false;
    }
    switch (PictureFormatOf(path)) {
    case PictureFormat::Png:
        return WriteFigurePng(path, settings, canvas, error);
    case PictureFormat::Svg:
        return WriteFigureSvg(path, settings, canvas, error);
    case PictureFormat::Pdf:
        return WriteFigurePdf(path, settings, canvas, error);
    case PictureFormat::Unknown:
        break;
    }
    error = "cannot tell the picture format of " + path + ": name a .png, .svg or .pdf file";
    return false;
}

void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    // Qt refers to argc and argv for as long as the application exists, so they are static and not
    // locals of this call.
    static int argc = 3;
    static char name[] = "navorel";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, option, platform, nullptr};
    // It lives until the program ends: tearing it down among the static destructors
    // would outlive parts of the toolkit it needs.
    static QGuiApplication *const application = new QGuiApplication(argc, argv);
    (void)application;
}

// Blocks until the work in the global pool is finished, whoever started it, and then removes the
// pool's threads.
void EndImageThreads() { QThreadPool::globalInstance()->waitForDone(); }

PictureFormat PictureFormatOf(const std::string &path) {
    if (EndsWithIgnoringCase(path, ".png"))
        return PictureFormat::Png;
    if (EndsWithIgnoringCase(path, ".svg"))
        return PictureFormat::Svg;
    if (EndsWithIgnoringCase(path, ".pdf"))
        return PictureFormat::Pdf;
    return PictureFormat::Unknown;
}

bool WritePicture(const std::string &path, QSize size, const PictureDrawing &draw,
                  std::string &error) {
    // Without a default branch, a compiler can point out a format added to the enum but not
    // handled here. Unknown leaves the switch for the message below, before a file is opened.
    switch (PictureFormatOf(path)) {
    case PictureFormat::Png:
        return WritePng(path, size, draw, error);
    case PictureFormat::Svg:
        return WriteSvg(path, size, draw, error);
    case PictureFormat::Pdf:
        return WritePdf(path, size, draw, error);
    case PictureFormat::Unknown:
        break;
    }
    error = "cannot tell the picture format of " + path + ": name a .png, .svg or .pdf file";
    return false;
}

bool WritePlotPicture(const std::string &path, const PlotSettings &settings, std::string &error) {
    // A copy, so that the caller's DrawLabels stays as it was. Its pointers still refer to the
    // caller's data, which must live until the picture is written.
    PlotSettings labelled = settings;
    labelled.DrawLabels = true;
    return WritePicture(
        path, QSize(settings.Width, settings.Height),
        [&labelled](QPainter &painter) { DrawPlot(painter, labelled); }, error);
}

bool RenderPlotFile(const std::string &path, int zoom, int interval, std::string &error) {
    EnsureGuiApplication();
    PlotSettings settings;
    settings.Zoom = zoom;
    settings.Interval = interval;
    // Declared outside the condition because settings keeps only its address, which must stay
    // valid while the picture is drawn.
    ToleranceLines tolerance;
    if (ExtraOptions.ToleranceLines) {
        ComputeToleranceLines(tolerance);
        settings.Tolerance = &tolerance;
    }
    return WritePlotPicture(path, settings, error);
}

} // namespace navorel
