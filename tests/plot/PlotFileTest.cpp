/*
 * Writes the plot to real files in a temporary folder and reads them back to check format, content
 * and failure behaviour. The extension of the path selects the format. The last test injects
 * write, flush and close faults through the global InjectedFileFaults, which has to be cleared
 * after each attempt.
 */
#include "PlotPixels.h"

#include "io/WholeFile.h"
#include "plot/PlotFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace navorel {
namespace {

using namespace navorel::testing;

// A file that cannot be opened gives an empty array, so a missing picture fails the comparisons
// below instead of passing unnoticed.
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
    // There is no fixture here, and the plot state is global: without this call the picture would
    // depend on the tests run before.
    PlainPlotState();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The capital extension of plot.PDF checks that case does not matter.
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
    // The refusal must come before any file is created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plot.bmp"))));

    // The folder "missing" does not exist, so each format fails on the path, not on its extension.
    for (const char *name : {"missing/plot.png", "missing/plot.svg", "missing/plot.pdf"}) {
        error.clear();
        EXPECT_FALSE(
            RenderPlotFile(dir.filePath(QString::fromLatin1(name)).toStdString(), 1, 1, error))
            << name;
        EXPECT_NE(error.find("cannot write"), std::string::npos) << name << ": " << error;
    }
}

// A full disk at a later write, at the flush or at the close: the picture fails, naming
// its file and the reason, and the earlier picture stays as it was with no temporary
// beside it.
TEST(PlotFileTest, AFullDiskLeavesTheEarlierPictureWhole) {
    PlainPlotState();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In failWrite, 2 makes the second write fail, after some data has already gone out; 0 leaves
    // the writes alone, so the flush or the close is the first to fail.
    const struct {
        const char *name;
        long failWrite;
        bool failFlush, failClose;
    } faults[] = {
        {"second write", 2, false, false}, {"flush", 0, true, false}, {"close", 0, false, true}};
    for (const char *file : {"plot.png", "plot.svg", "plot.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        for (const auto &fault : faults) {
            {
                // The inner block closes the file on leaving, so "earlier" is on disk before the
                // new picture is attempted.
                QFile earlier(path);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("earlier");
            }
            InjectedFileFaults.FailWriteIn = fault.failWrite;
            InjectedFileFaults.FailFlush = fault.failFlush;
            InjectedFileFaults.FailClose = fault.failClose;
            std::string error;
            const bool written = RenderPlotFile(path.toStdString(), 1, 1, error);
            // Cleared before the checks, which open files themselves, and before the next round
            // writes its earlier picture.
            InjectedFileFaults.Clear();
            EXPECT_FALSE(written) << file << ", " << fault.name;
            EXPECT_EQ(error, "cannot write the picture " + path.toStdString() +
                                 ": No space left on device")
                << file << ", " << fault.name;
            EXPECT_EQ(Contents(path), "earlier") << file << ", " << fault.name;
            // Hidden files count too, so a leftover temporary with a leading dot would make this
            // 2.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
                << file << ", " << fault.name;
        }
        // Removed so that the next format again starts from a folder that holds one file.
        QFile::remove(path);
    }
}

} // namespace
} // namespace navorel
