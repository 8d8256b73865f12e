/*
 * Writes a drawing to a PNG, SVG or PDF file, chosen by the ending of the path. WritePicture
 * accepts the drawing as a callback and passes it to one of three writers, which run it on a
 * QPainter over their own paint device. RenderPlotFile and WritePlotPicture build on that with
 * DrawPlot as the callback. In each writer the painter is gone before the file is committed, since
 * Qt may complete its output only when painting ends.
 */
#include "plotter/PlotFile.h"

#include "io/ResultFiles.h"
#include "plotter/WholeFileDevice.h"
#include "state/ExtraOptions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>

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

// True means that the device did not open and error is filled; the writers then return before
// using it.
bool Refused(WholeFileDevice &file, std::string &error) {
    if (file.isOpen())
        return false;
    error = "cannot write the picture " + file.Error();
    return true;
}

bool WritePng(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    // QImage leaves its pixels uninitialised, so the drawing has to cover the whole area; DrawPlot
    // starts with its background.
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        draw(painter);
    }
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    if (!image.save(&file, "PNG")) {
        file.Abandon();
        // Encoding can fail without a failed write. The file then has no error text of its own,
        // and the path is named instead.
        error = "cannot write the picture " + (file.Error().empty() ? path : file.Error());
        return false;
    }
    return Finish(file, error);
}

bool WriteSvg(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    {
        // The block ends the painter first and then the generator, in reverse order of
        // declaration, while the device is still open to take the rest of the document.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // A view box equal to the size makes one drawing unit one pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Navorel plot"));
        QPainter painter(&svg);
        draw(painter);
    }
    return Finish(file, error);
}

// One pixel of the plot is one point of the page.
bool WritePdf(const std::string &path, QSize size, const PictureDrawing &draw, std::string &error) {
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (Refused(file, error))
        return false;
    bool drawn = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("Navorel plot"));
        pdf.setCreator(QStringLiteral("Navorel"));
        // At 72 dots per inch a device pixel is one point, so a 904 x 602 plot fills a page of 904
        // x 602 points. ExactMatch keeps Qt from replacing that with a similar standard size.
        // Resolution and layout are set before the painter begins, so they hold for the first
        // page.
        pdf.setResolution(72);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&pdf);
        // Kept in a variable outside the block because the painter and the PDF writer must be gone
        // before the file is abandoned or committed.
        drawn = painter.isActive();
        if (drawn)
            draw(painter);
    }
    if (!drawn) {
        file.Abandon();
        error = "cannot draw the picture " + path;
        return false;
    }
    return Finish(file, error);
}

} // namespace

void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, hence the
    // static storage. The offscreen platform lets pictures be drawn without a display.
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
    // The caller's settings stay as they are. The lambda may hold this copy by reference because
    // the drawing runs before WritePicture returns.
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
    // Declared outside the condition because settings keeps only a pointer to it, which must stay
    // valid until the picture is written.
    ToleranceLines tolerance;
    if (ExtraOptions.ToleranceLines) {
        ComputeToleranceLines(tolerance);
        settings.Tolerance = &tolerance;
    }
    return WritePlotPicture(path, settings, error);
}

} // namespace navorel
