/*
 * Exercises SavedImageBrowser on real files in a temporary folder. It covers scanning a folder
 * tree for images, clearing the list when viewing is off or the folder is missing, stepping
 * through the list with wraparound, opening a file by the type its name gives, and keeping the
 * current image after one read. The fixture writes genuine pictures or plain bytes under root and
 * reads the list back as paths relative to root, so expected lists compare as plain strings.
 */
#include "reception/SavedImageBrowser.h"
#include "reception/ImageSaver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using rv::SavedImageBrowser;

namespace {

class SavedImageBrowserTest : public ::testing::Test {
protected:
    // root is only a path here; the folder appears when image() or file() first creates it with
    // mkpath.
    void SetUp() override { root = dir.filePath("images"); }

    void image(const QString &relative, QSize size = {40, 20})
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The data written follows the suffix: only a png suffix, in any case, gives PNG data, so
        // .jpg, .JPG and .jpeg files hold JPEG.
        const QString type = QFileInfo(path).suffix().toLower();
        ASSERT_TRUE(picture.save(path, type == "png" ? "png" : "jpeg")) << path.toStdString();
    }
    void file(const QString &relative, const QByteArray &content = "text")
    {
        QDir().mkpath(QFileInfo(root + "/" + relative).path());
        QFile f(root + "/" + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList listed() const
    {
        QStringList names;
        for (const QFileInfo &file : browser.images())
            names.append(QDir(root).relativeFilePath(file.filePath()));
        return names;
    }
    // Writes 0.png up to count-1.png, each 40 by 20, then views root, so the position starts at 0.
    void viewing(int count)
    {
        for (int i = 0; i < count; ++i)
            image(QString("%1.png").arg(i));
        browser.viewSavedImages(true, root);
    }

    QTemporaryDir dir;
    QString root;
    SavedImageBrowser browser;
};

TEST_F(SavedImageBrowserTest, ScanListsPngAndJpgDepthFirst)
{
    image("a.PNG");
    image("b.jpg");
    image("c.jpeg");
    file("notes.txt");
    image("sub/e.JPG");
    image("sub/deeper/f.png");
    file("xpng");
    browser.viewSavedImages(true, root);
    // The expected order is by name, with each subfolder's images at the subfolder's place: "sub"
    // sorts before "xpng", and inside it "deeper/f.png" comes before "e.JPG". xpng is expected in
    // the list, while c.jpeg and notes.txt are not.
    EXPECT_EQ(listed(), (QStringList{"a.PNG", "b.jpg", "sub/deeper/f.png", "sub/e.JPG", "xpng"}));
}

TEST_F(SavedImageBrowserTest, LinkLoopsAreScannedOnce)
{
    image("a.png");
    image("sub/b.png");
    // One link leads from sub back to root and one from sub to itself, yet each image is expected
    // once, under its path without a link.
    ASSERT_TRUE(QFile::link(root, root + "/sub/back-to-top"));
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/sub/self"));
    browser.scan(root);
    EXPECT_EQ(listed(), (QStringList{"a.png", "sub/b.png"}));
}

TEST_F(SavedImageBrowserTest, ViewingOffOrAMissingFolderListsNothing)
{
    image("a.png");
    browser.viewSavedImages(true, root);
    EXPECT_EQ(browser.images().size(), 1);
    browser.viewSavedImages(false, root);
    EXPECT_TRUE(browser.images().isEmpty());
    // Root is viewed again before each folder, so an empty result shows the list being cleared.
    // The empty string and the relative names "im" and "images" do not point at the temporary
    // folder.
    for (const QString &folder : {dir.filePath("gone"), QString(""), QString("im"), QString("images")}) {
        browser.viewSavedImages(true, root);
        browser.viewSavedImages(true, folder);
        EXPECT_TRUE(browser.images().isEmpty()) << folder.toStdString();
    }
}

TEST_F(SavedImageBrowserTest, NextAndPreviousWrapAround)
{
    viewing(3);
    EXPECT_EQ(browser.position(), 0);
    // From the first image, previous goes to the last, and next from the last comes back to 0.
    browser.previous();
    EXPECT_EQ(browser.position(), 2);
    browser.next();
    EXPECT_EQ(browser.position(), 0);
    browser.next();
    browser.next();
    EXPECT_EQ(browser.position(), 2);
    EXPECT_EQ(QFileInfo(browser.currentImagePath()).fileName(), "2.png");
}

TEST_F(SavedImageBrowserTest, APositionBeyondAShorterListGoesToTheFirstImage)
{
    viewing(10);
    for (int i = 0; i < 7; ++i)
        browser.next();
    browser.viewSavedImages(false, root);
    for (int i = 3; i < 10; ++i)
        QFile::remove(root + QString("/%1.png").arg(i));
    // The position is not clamped on a rescan: it stays 7 with three images, so there is no
    // current path and no image.
    browser.viewSavedImages(true, root); // three images now
    EXPECT_EQ(browser.position(), 7);
    EXPECT_TRUE(browser.currentImagePath().isEmpty());
    EXPECT_TRUE(browser.currentImage().isNull());

    // From an out-of-range position both next and previous go to 0, not to a neighbour of 7.
    browser.next();
    EXPECT_EQ(browser.position(), 0);
    browser.show(browser.images(), 7);
    browser.previous();
    EXPECT_EQ(browser.position(), 0);
}

TEST_F(SavedImageBrowserTest, ImagesOpenByTheTypeOfTheirName)
{
    image("a.png", {30, 10});
    image("b.jpeg", {12, 34});
    file("xpng", "\x89PNG not really");
    file("broken.jpg", "not a jpeg");
    QFile::copy(root + "/a.png", root + "/disguised.jpg");
    EXPECT_EQ(SavedImageBrowser::openImage(root + "/a.png").size(), QSize(30, 10));
    EXPECT_EQ(SavedImageBrowser::openImage(root + "/b.jpeg").size(), QSize(12, 34));
    // The name decides the decoder: xpng opens as nothing whatever its bytes, and disguised.jpg,
    // which holds PNG data under a jpg name, does not open.
    EXPECT_TRUE(SavedImageBrowser::openImage(root + "/xpng").isNull());
    EXPECT_TRUE(SavedImageBrowser::openImage(root + "/broken.jpg").isNull());
    EXPECT_TRUE(SavedImageBrowser::openImage(root + "/disguised.jpg").isNull());
    EXPECT_TRUE(SavedImageBrowser::openImage(root + "/missing.png").isNull());
}

} // namespace

// The window paints every second while an image is viewed: the file is read
// once while its image is shown (a file removed meanwhile still shows), and
// again when it is shown anew.
TEST_F(SavedImageBrowserTest, AnImageIsReadOnceWhileItIsShown)
{
    viewing(2);
    // 0.png is rewritten at 64 by 32 and root is viewed again, so the first read sees the new
    // size.
    image("0.png", {64, 32});
    browser.viewSavedImages(true, root);
    ASSERT_EQ(browser.currentImage().size(), QSize(64, 32));
    ASSERT_TRUE(QFile::remove(root + "/0.png"));
    // With the file removed, each further call still returns the image read before.
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_EQ(browser.currentImage().size(), QSize(64, 32)) << "read from disk again";

    browser.next();
    EXPECT_EQ(browser.currentImage().size(), QSize(40, 20));
    browser.previous();
    // Going back to 0.png reads it again, and since it is gone the image is null.
    EXPECT_TRUE(browser.currentImage().isNull()) << "shown anew, read anew";
}
