/*
 * Checks MapVectors::parse and MapVectors::load, which turn blocks of "longitude latitude" lines
 * between START and END into MapLineObject polylines. The shapes helper prints each polyline back
 * as text, so whole results compare as string lists, and it also checks that each polyline's
 * latitude and longitude arrays have the same length. Broken structure and unusable point lines
 * are dropped rather than drawn. When load can give no lines, it says why through its problem
 * string.
 */
#include "imaging/MapVectors.h"
#include "NotAFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace rv;

namespace {
// The polylines as "lon lat; lon lat" texts, one per polyline.
std::vector<std::string> shapes(const MapVectors &map)
{
    std::vector<std::string> out;
    for (const MapLineObject &line : map.lines()) {
        std::string text;
        EXPECT_EQ(line.lat.size(), line.lon.size());
        for (qsizetype i = 0; i < line.numCoord(); ++i)
            text += (i ? "; " : "") + QStringLiteral("%1 %2").arg(line.lon[i]).arg(line.lat[i]).toStdString();
        out.push_back(text);
    }
    return out;
}

using Shapes = std::vector<std::string>;
} // namespace

TEST(MapVectors, ReadsPolylinesInFileOrderWhateverTheLineEnds)
{
    const Shapes expected{"-71.5 42.25; -70 43", "179.5 -16"};
    // Bare CR, LF and CRLF endings must all give the same two polylines, and a trailing line end
    // adds nothing.
    for (const char *text : {"START\r-71.5 42.25\r-70 43\rEND\rSTART\r179.5 -16\rEND",
                             "START\n-71.5 42.25\n-70 43\nEND\nSTART\n179.5 -16\nEND\n",
                             "START\r\n-71.5 42.25\r\n-70 43\r\nEND\r\nSTART\r\n179.5 -16\r\nEND\r\n"})
        EXPECT_EQ(shapes(MapVectors::parse(text)), expected) << text;
    EXPECT_TRUE(MapVectors::parse("").lines().empty());
}

TEST(MapVectors, SkipsWhatBreaksTheStructureInsteadOfDrawingIt)
{
    const struct {
        const char *name;
        const char *text;
        Shapes expected;
    } cases[] = {
        {"END without START", "END\rSTART\r1 2\rEND", {"1 2"}},
        {"polyline without points", "START\rEND\rSTART\r1 2\rEND", {"1 2"}},
        {"START while one is open", "START\r5 5\rSTART\r1 2\rEND", {"1 2"}},
        {"open at the end of the text", "START\r1 2\rEND\rSTART\r3 4", {"1 2"}},
        {"points outside START .. END", "9 9\rSTART\r1 2\rEND\r8 8\rEND", {"1 2"}},
        {"garbage point lines",
         "START\r1 2\rhello\r12\r-71.5  42.25\r7 north\rnan 1\r1e999 2\r\r3 4\rEND",
         {"1 2; 3 4"}},
        {"a third field is ignored", "START\r1 2 three\rEND", {"1 2"}},
        {"blanks around keywords and points", "  START \r 1 2 \rEND ", {"1 2"}},
        {"one point is a polyline", "START\r-179.9 89.9\rEND", {"-179.9 89.9"}},
        {"off the globe",
         "START\r1 2\r1e308 0\r0 1e308\r200 -95\r180.5 0\r-180.5 0\r0 90.5\r0 -90.5\r3 4\rEND",
         {"1 2; 3 4"}},
        {"the globe's edges are on it", "START\r-180 -90\r180 90\rEND", {"-180 -90; 180 90"}},
    };
    // Each case keeps only the well-formed polyline or points. Blocks with no points, a START
    // inside an open block, a block still open at the end of the text, and points outside any
    // block are discarded. Point lines with a doubled space, a word, NaN, an overflowing value,
    // nothing at all, or a position off the globe are skipped. A third field is ignored, and the
    // exact edges ±180 and ±90 are kept.
    for (const auto &c : cases)
        EXPECT_EQ(shapes(MapVectors::parse(c.text)), c.expected) << c.name;
}

TEST(MapVectors, LoadingAFileItCannotUseGivesNoLinesAndSaysWhy)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.txt");
    const QString huge = dir.filePath("huge.txt");
    QFile goodFile(good), hugeFile(huge);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly) && hugeFile.open(QIODevice::WriteOnly));
    goodFile.write("START\r1 2\r3 4\rEND");
    goodFile.close();
    hugeFile.write("START\r1 2\r3 4\rEND");
    ASSERT_TRUE(hugeFile.resize(MapVectors::kMaxFileBytes + 1)); // sparse: nothing is written
    hugeFile.close();

    QString problem;
    EXPECT_EQ(shapes(MapVectors::load(good, &problem)), Shapes{"1 2; 3 4"});
    EXPECT_TRUE(problem.isEmpty());
    // Each entry from notFilesIn, named lines.txt, is loaded through readingWithoutOpening and
    // must give no lines and a problem naming its path and kind.
    for (const NotAFile &thing : notFilesIn(dir.path(), "lines.txt")) {
        problem.clear();
        EXPECT_TRUE(
            readingWithoutOpening(thing, [&] { return MapVectors::load(thing.path, &problem); }).lines().empty());
        EXPECT_TRUE(problem.contains(thing.path + " is " + thing.kind)) << problem.toStdString();
    }
    // A missing file, a file one byte over kMaxFileBytes and a directory each give no lines and a
    // problem that names the path.
    for (const QString &path : {dir.filePath("missing.txt"), huge, dir.path()}) {
        problem.clear();
        EXPECT_TRUE(MapVectors::load(path, &problem).lines().empty()) << path.toStdString();
        EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
    }
}
