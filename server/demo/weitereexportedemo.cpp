#include "server/demo/weitereexportedemo.h"

#include <QByteArray>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace weitereexportedemo_detail {

quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void be32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    be32(png, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    png += body;
    be32(png, crc32(body));
}

// A small portrait placeholder as a real PNG file (RGB, 48 x 64): the server has no image library,
// and qCompress gives the zlib stream the format wants after its four length bytes.
QByteArray demoPng()
{
    const int w = 48, h = 64;
    QByteArray roh;
    for (int y = 0; y < h; ++y) {
        roh.append(char(0)); // no filter
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - 22;
            const bool kopf = dx * dx + dy * dy * 3 / 4 < 150;
            const bool koerper = y > 44 && x > 6 && x < w - 6;
            const int r = kopf ? 240 : koerper ? 60 : 200, g = kopf ? 200 : koerper ? 90 : 220,
                      b = kopf ? 170 : koerper ? 160 : 240;
            roh.append(char(r)).append(char(g)).append(char(b));
        }
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", qCompress(roh, 9).mid(4));
    chunk(png, "IEND", QByteArray());
    return png;
}

class Writer : public DemoWriter
{
public:
    explicit Writer(db::Connection &c) : DemoWriter(c) {}

    void run()
    {
        // the last two active students of the last class with at least three of them (the ones
        // other demo data leave alone) share name and first name
        const QList<QVariantList> klasse = rows(
            QStringLiteral("SELECT Klasse FROM Schueler WHERE Status=2 AND Geloescht=? AND Klasse IS NOT NULL "
                           "GROUP BY Klasse HAVING COUNT(*) >= 3 ORDER BY Klasse DESC"),
            {QStringLiteral("-")});
        if (klasse.isEmpty())
            return;
        const QList<QVariantList> paare = rows(
            QStringLiteral("SELECT S.ID, S.Name, S.Vorname FROM Schueler S WHERE S.Status=2 AND S.Geloescht=? AND "
                           "S.Klasse=? ORDER BY S.ID DESC"),
            {QStringLiteral("-"), klasse.first().value(0)});
        const QVariantList &a = paare.at(0);
        const QVariantList &b = paare.at(1);
        exec(QStringLiteral("UPDATE Schueler SET Name=?, Vorname=? WHERE ID=?"), {a.value(1), a.value(2), b.value(0)});
        const QString png = QString::fromLatin1(demoPng().toBase64());
        for (const QVariantList &s : {a, b}) {
            exec(QStringLiteral("DELETE FROM SchuelerFotos WHERE Schueler_ID=?"), {s.value(0)});
            exec(QStringLiteral("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (?, ?)"), {s.value(0), png});
            exec(QStringLiteral("UPDATE Schueler SET FotoVorhanden=? WHERE ID=?"), {QStringLiteral("+"), s.value(0)});
        }
        // the third of them keeps only the address line of an old import
        exec(QStringLiteral("UPDATE Schueler SET Strasse=?, Strassenname=NULL, HausNr=NULL, HausNrZusatz=NULL WHERE ID=?"),
             {QStringLiteral("Hauptstr.12"), paare.at(2).value(0)});
    }
};

} // namespace weitereexportedemo_detail

void writeFurtherExportData(db::Connection &c)
{
    weitereexportedemo_detail::Writer(c).run();
}

} // namespace ovrak::demo
