/*
 * Writes plots through RenderPlotFile into a temporary folder and judges them by the files left on
 * disk and the error text. The first test reads back the signature, size and pixels of good
 * output; the second covers paths that must be refused. Both call PlainPlotState before rendering.
 */
#include "PlotPixels.h"

#include "plotter/PlotFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace navorel {
namespace {

using namespace navorel::testing;

// A file that cannot be opened reads as empty, so the signature and viewBox checks fail on it
// instead of passing.
QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FormatCase {
    const char *name;
    const char *file;
    const char *begins; // the format's signature
};

TEST(PlotFileTest, WritesThePlotAsPngSvgOrPdfByExtension) {
    PlainPlotState();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The upper-case "plot.PDF" checks that the extension is matched whatever its case.
    const FormatCase cases[] = {
        {"PNG image", "plot.png", "\x89PNG"},
        {"SVG drawing", "plot.svg", "<?xml"},
        {"PDF page", "plot.PDF", "%PDF"},
    };
    for (const FormatCase &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        std::string error;
        ASSERT_TRUE(RenderPlotFile(path.toStdString(), 1, 1, error)) << c.name << ": " << error;
        EXPECT_TRUE(Contents(path).startsWith(c.begins)) << c.name;
    }
    // The image is the client area, drawn by the plot routine: blue between the grid
    // lines, grey on them.
    const QImage png(dir.filePath(QStringLiteral("plot.png")));
    ASSERT_EQ(png.size(), QSize(904, 602));
    EXPECT_EQ(At(png, 150, 50), Blue);
    EXPECT_EQ(At(png, 100, 50), Grey);
    EXPECT_TRUE(
        Contents(dir.filePath(QStringLiteral("plot.svg"))).contains("viewBox=\"0 0 904 602\""));
}

TEST(PlotFileTest, RefusesUnknownFormatsAndUnwritablePaths) {
    PlainPlotState();
    QTemporaryDir dir;
    std::string error;
    EXPECT_FALSE(
        RenderPlotFile(dir.filePath(QStringLiteral("plot.bmp")).toStdString(), 1, 1, error));
    EXPECT_NE(error.find(".png, .svg or .pdf"), std::string::npos) << error;
    // A refused format must leave no file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plot.bmp"))));

    // The folder "missing" is never created, so each of the three formats meets a path it cannot
    // open.
    for (const char *name : {"missing/plot.png", "missing/plot.svg", "missing/plot.pdf"}) {
        // Cleared so that a message from the previous name cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(
            RenderPlotFile(dir.filePath(QString::fromLatin1(name)).toStdString(), 1, 1, error))
            << name;
        EXPECT_NE(error.find("cannot write"), std::string::npos) << name << ": " << error;
    }
}

} // namespace
} // namespace navorel
