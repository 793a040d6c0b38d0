// libFuzzer target: any bytes read as an exchange file must split into lines and fields, and every
// field must go through the name, date and number readers without crash, hang or leak; what they
// give back must keep their promises (the field count, a valid date in the accepted form).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/util/ansitextfile.h"
#include "exchange/bemerkungsbloecke.h"
#include "exchange/importtext.h"

namespace {

void pruefen(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

void zeileLesen(const QString &zeile)
{
    for (bool trimmen : {true, false}) {
        int anzahl = -1;
        const QStringList felder = importtext::ZeileTrennen(zeile, anzahl, trimmen);
        pruefen(anzahl == felder.size());
        pruefen(zeile.isEmpty() ? anzahl == 0 : anzahl == zeile.count(QLatin1Char('|')) + 1);
        for (const QString &f : felder) {
            QString klasse;
            const QString name = importtext::NameKlasseTrennen(f, klasse);
            pruefen(name == name.trimmed() && klasse == klasse.trimmed());
            pruefen(!name.contains(QLatin1Char('#')) || f.indexOf(QLatin1Char('#')) < 0 ||
                    name.size() < f.size());
            QDate d;
            if (importtext::DatumLesen(f, d))
                pruefen(d.isValid() && d.year() >= 0 && d.year() <= 9999);
            int zahl = 0;
            importtext::GanzeZahl(f, zahl);
        }
    }
}

// The remark-block reader: a block's lines are exactly those between its "<V>" and "</V>", the
// stored text is each of them followed by CR LF, and a line outside a block is a head line.
void bloeckeLesen(const QStringList &zeilen)
{
    importtext::TBemerkungsBlockLeser leser;
    QStringList erwartet;
    bool imBlock = false;
    for (const QString &zeile : zeilen) {
        const auto art = leser.Zeile(zeile);
        if (!imBlock) {
            pruefen(art == (zeile == QStringLiteral("<V>") ? importtext::TBemerkungsBlockLeser::BlockAnfang
                                                           : importtext::TBemerkungsBlockLeser::Kopf));
            if (art == importtext::TBemerkungsBlockLeser::BlockAnfang) {
                imBlock = true;
                erwartet.clear();
            }
        } else if (zeile == QStringLiteral("</V>")) {
            pruefen(art == importtext::TBemerkungsBlockLeser::BlockEnde && leser.Zeilen() == erwartet);
            qsizetype laenge = 0;
            for (const QString &z : erwartet)
                laenge += z.size() + 2;
            const QString text = importtext::TBemerkungsBlockLeser::Bemerkung(leser.Zeilen());
            pruefen(text.size() == laenge && (erwartet.isEmpty() || text.endsWith(QStringLiteral("\r\n"))));
            imBlock = false;
        } else {
            pruefen(art == importtext::TBemerkungsBlockLeser::Text);
            erwartet << zeile;
        }
        pruefen(leser.ImBlock() == imBlock);
    }
    pruefen(importtext::TBemerkungsBlockLeser::HatBloecke(zeilen, 0) ==
            zeilen.contains(QStringLiteral("<V>")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The file is read as UTF-8 or as Windows-1252, whichever the importer decides on.
    QByteArray u = bytes;
    if (u.startsWith("\xEF\xBB\xBF"))
        u.remove(0, 3);
    for (const QString &text : {QString::fromUtf8(u), util::AnsiTextFile::decode(bytes)}) {
        const QStringList zeilen = util::AnsiTextFile::splitLines(text);
        for (const QString &zeile : zeilen)
            zeileLesen(zeile);
        bloeckeLesen(zeilen);
    }
    return 0;
}
