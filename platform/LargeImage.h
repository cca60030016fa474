#pragma once
// Screen-sized pictures (the view's background, its clean copy, the surface's
// screen copy) are megabytes each. Memory fresh from the system is faulted in
// page by page on its first touch, and at 4 KiB a page that first touch costs
// far more than drawing the picture. These images take their memory in 2 MiB
// pages where the system offers them.

#include <QImage>
#include <QSize>

/// A new image of Size and Format, as QImage(Size, Format) makes it (the same
/// bytes per line, contents undefined until drawn), whose memory is asked for
/// in large pages when it spans at least one. Copies share it as QImage
/// copies do: a write to a shared copy detaches that copy first.
QImage NewLargeImage(const QSize& Size, QImage::Format Format);

/// Copy holds Picture's pixels afterwards. Its memory is kept when it already
/// has Picture's size, format and line length and shares it with no other
/// image; otherwise it gets a new large image. A null Picture makes Copy null.
void CopyIntoLargeImage(QImage& Copy, const QImage& Picture);

/// Whether A and B hold the same bytes (size, format, line length and every
/// byte of their pixels): a cheap test before keeping one picture for two.
bool SameImageBytes(const QImage& A, const QImage& B);
