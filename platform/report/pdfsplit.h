#pragma once

// Cuts a PDF as our PDF writer produces it (one flat page list, a plain cross-reference table) into
// several files of consecutive pages. Each part carries only the objects its pages reach: fonts,
// pictures and graphics states are shared by all parts and written once, not embedded again.

#include <QByteArray>
#include <QList>
#include <QString>

namespace report {

struct PdfPart
{
    int pages = 0;      // consecutive pages from the previous part's end
    QString title;      // document title of the part
    QByteArray data;    // filled by splitPdf
};

// False (parts untouched) when the PDF is not of the expected shape or the page counts do not add
// up; the caller then writes each part on its own.
bool splitPdf(const QByteArray &pdf, QList<PdfPart> &parts, const QString &author, const QString &creator);

} // namespace report
