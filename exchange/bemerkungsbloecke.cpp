/*
 * Sorts the lines of a remark file into head lines, block marks and block text by means of two
 * flags, and joins the text lines of a block into the remark to be stored.
 */
#include "exchange/bemerkungsbloecke.h"

namespace importtext {

namespace {
const QString kAnfang = QStringLiteral("<V>");
const QString kEnde = QStringLiteral("</V>");
} // namespace

TBemerkungsBlockLeser::Art TBemerkungsBlockLeser::Zeile(const QString &zeile)
{
    if (FEndeGelesen) {
        FZeilen.clear();
        FEndeGelesen = false;
    }
    // Tested before the start mark, so a second "<V>" inside a block is plain text and does not
    // restart it.
    if (FImBlock) {
        if (zeile == kEnde) {
            FImBlock = false;
            FEndeGelesen = true;
            return BlockEnde;
        }
        FZeilen << zeile;
        return Text;
    }
    if (zeile == kAnfang) {
        FImBlock = true;
        FZeilen.clear();
        return BlockAnfang;
    }
    return Kopf;
}

bool TBemerkungsBlockLeser::HatBloecke(const QStringList &zeilen, int ab)
{
    // qMax keeps a negative start from reaching at(); a start beyond the end simply finds nothing.
    for (qsizetype i = qMax(0, ab); i < zeilen.size(); ++i)
        if (zeilen.at(i) == kAnfang)
            return true;
    return false;
}

QString TBemerkungsBlockLeser::Bemerkung(const QStringList &zeilen)
{
    QString t;
    for (const QString &z : zeilen)
        t += z + QStringLiteral("\r\n");
    return t;
}

} // namespace importtext
