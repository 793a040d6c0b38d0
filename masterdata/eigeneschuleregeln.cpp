/*
 * Decides what the own-school editor shows, locks and asks, and handles the school logo from file
 * to picture. The rule functions work only on the values passed in, so they can be called without
 * a window. A logo takes a fixed path: LogoAusDatei checks a file and turns it into the stored
 * text, LogoSpeichern writes that text, LogoLesen fetches it and LogoBild draws it. LogoSpeichern
 * does not check its value, so new logos should pass through LogoAusDatei first. The database
 * functions need a connection from the caller and report success as a bool.
 */
#include "masterdata/eigeneschuleregeln.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "core/db/connection.h"
#include "core/util/base64converter.h"
#include "core/util/registry.h"

TEigeneSchuleBoxen EigeneSchuleBoxen(TSchulForm sf, bool hatSchulformKrz, const QStringList &merkmale)
{
    TEigeneSchuleBoxen b;
    // The form value alone is not enough: without a stored short code the box stays hidden even
    // for G, V and FW.
    b.zurueckgestellt = hatSchulformKrz && (sf == sfG || sf == sfV || sf == sfFW);
    b.gliederungDetails = sf == sfBK || sf == sfSB;
    b.land = sf == sfBA;
    // Whole short texts are compared, with outer blanks and letter case ignored: " 8bis1" matches
    // "8Bis1", but "8Bis10" does not.
    const auto hat = [&merkmale](const char *krz) {
        for (const QString &m : merkmale)
            if (m.trimmed().compare(QLatin1String(krz), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    b.internat = hat("Internat");
    b.gruppen8Bis1 = hat("8Bis1");
    b.gruppen13Plus = hat("13+");
    b.gruppen = b.gruppen8Bis1 || b.gruppen13Plus;
    // True only when "13+" stands alone. With both attributes set, "8 bis 1" keeps the first place
    // and this stays false.
    b.gruppen13PlusZuerst = b.gruppen13Plus && !b.gruppen8Bis1;
    return b;
}

bool EigeneSchuleBrauchtStandardGliederung(TSchulForm sf, bool hatSchulformKrz, int anzahlGliederungen)
{
    // The short code must exist because the default branch is built from it. WB, BK and SB are
    // left out, so their missing branch shows up in the check on closing instead.
    return hatSchulformKrz && sf != sfWB && sf != sfBK && sf != sfSB && anzahlGliederungen == 0;
}

// Does not look for existing branches, so ask EigeneSchuleBrauchtStandardGliederung first. The key
// SF_SGL joins the trimmed short code and the branch: "G " gives "G***".
bool EigeneSchuleStandardGliederungAnlegen(db::Connection &con, const QString &schulformKrz)
{
    return con.execute(QStringLiteral("insert into EigeneSchule_Schulformen (SGL, SF_SGL, Schulform, "
                                      "DoppelQualifikation, Sichtbar, Sortierung) values (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("***"), schulformKrz.trimmed() + QStringLiteral("***"),
                        QStringLiteral("Standard für dies Schulform"), QStringLiteral("-"),
                        QStringLiteral("+"), 1});
}

TEigeneSchuleSperren EigeneSchuleSperren(bool hatSchulformKrz, bool istZentral)
{
    TEigeneSchuleSperren s;
    // The main-site box is locked only when both conditions hold; a central installation whose
    // school has no short code yet can still change it. The names depend on istZentral alone.
    s.hauptsitzAenderbar = !(hatSchulformKrz && istZentral);
    s.namenNurLesen = istZentral;
    return s;
}

QString EigeneSchuleAbschnittText(TSchulForm sf, int abschnitt, const QString &abschnittBez,
                                  const QString &bezAbschnitt1, const QString &bezAbschnitt2)
{
    // Only WB adds the term's own name in brackets. Any number other than 1 takes bezAbschnitt2,
    // so 2 with "Semester" and "SS" gives "2. Semester (SS)". Both texts go into one arg call, so
    // a percent sign in the first is not taken for a placeholder.
    if (sf == sfWB)
        return QStringLiteral("%1. %2 (%3)")
            .arg(abschnitt)
            .arg(abschnittBez, abschnitt == 1 ? bezAbschnitt1 : bezAbschnitt2);
    return QStringLiteral("%1. %2").arg(abschnitt).arg(abschnittBez);
}

TEigeneSchuleSchliessen EigeneSchuleSchliessenPruefen(TSchulForm sf, int anzJgsJahr, int anzahlGliederungen)
{
    // The missing branch comes first because it outranks the question: no branch and two year
    // groups per year gives KeineGliederung. With a branch, the value 2 raises the question for
    // every form but WB.
    if (anzahlGliederungen == 0)
        return TEigeneSchuleSchliessen::KeineGliederung;
    if (sf != sfWB && anzJgsJahr == 2)
        return TEigeneSchuleSchliessen::AnzJgsFrage;
    return TEigeneSchuleSchliessen::Ok;
}

QString EigeneSchuleSchliessenText(TSchulForm sf, int anzJgsJahr, int anzahlGliederungen)
{
    // An empty text means closing may go on. The text alone does not tell a refusal from a
    // question; callers that must distinguish them use EigeneSchuleSchliessenPruefen.
    switch (EigeneSchuleSchliessenPruefen(sf, anzJgsJahr, anzahlGliederungen)) {
    case TEigeneSchuleSchliessen::KeineGliederung:
        return QStringLiteral("Es muss mindestens eine Gliederung zugewiesen werden");
    case TEigeneSchuleSchliessen::AnzJgsFrage:
        return QStringLiteral(
            "Die Einstellung \"Anz. Jahrgangsstufen pro Jahr=2\" wird normalerweise nur von "
            "Weiterbildungskollegs verwendet. Wollen Sie die Einstellung trotzdem verwenden?");
    case TEigeneSchuleSchliessen::Ok:
        break;
    }
    return {};
}

// ---------------------------------------------------------------- logo

bool LogoIstSvg(const QString &wert)
{
    // Searches the whole text because an XML header or comment may precede the tag. Base64 has no
    // "<", so an encoded picture cannot be mistaken for SVG.
    return wert.contains(QLatin1String("<svg"), Qt::CaseInsensitive);
}

QString LogoDateiFilter()
{
    // Windows metafiles cannot be read on this platform, so they are not offered.
    return QStringLiteral(
        "Grafik-Dateien (*.jpg *.jpeg *.bmp *.gif *.png *.svg);;JPG-Dateien (*.jpg *.jpeg);;"
        "BMP-Dateien (*.bmp);;GIF-Dateien (*.gif);;PNG-Dateien (*.png);;SVG-Dateien (*.svg)");
}

namespace {

// SVG that points outside itself (files, the network) or declares entities is refused: the logo
// is drawn on every certificate and must not pull anything in.
bool svgNurInnen(const QString &text)
{
    // Captures the quoted value of href and src. The pattern is not anchored, so xlink:href is
    // caught too.
    static const QRegularExpression verweis(QStringLiteral("(?:href|src)\\s*=\\s*[\"']\\s*([^\"']*)[\"']"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("<script"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*['\"]?\\s*([^)'\"]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression *re : {&verweis, &url}) {
        auto it = re->globalMatch(text);
        while (it.hasNext()) {
            const QString ziel = it.next().captured(1).trimmed();
            // Only targets inside the document ("#muster") or embedded data pass. A file name such
            // as "bild.png" is refused, and so is an empty reference.
            if (!ziel.startsWith(QLatin1Char('#')) &&
                !ziel.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                return false;
        }
    }
    return true;
}

// Gives a null image when the text cannot be parsed, which LogoAusDatei uses as its drawing test.
QImage svgBild(const QString &text)
{
    QSvgRenderer r(text.toUtf8());
    if (!r.isValid())
        return {};
    QSize groesse = r.defaultSize();
    // A picture without a usable default size is drawn at 200 x 200, since an empty size would
    // give a null image and look like a failure.
    if (groesse.isEmpty())
        groesse = QSize(200, 200);
    QImage bild(groesse, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing on it.
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    r.render(&p);
    return bild;
}

} // namespace

bool LogoAusDatei(const QString &pfad, QString &wert, QString &fehler)
{
    // Cleared first, so wert is empty after every failure. fehler is set only on failure and keeps
    // its old content on success.
    wert.clear();
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        fehler =
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QFileInfo(pfad).fileName());
        return false;
    }
    const QByteArray daten = f.readAll();
    // The file extension picks the path here, not the content, whereas LogoBild later judges by
    // the content.
    if (QFileInfo(pfad).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        const QString text = QString::fromUtf8(daten);
        if (!LogoIstSvg(text) || !svgNurInnen(text) || svgBild(text).isNull()) {
            fehler = QStringLiteral("Die Datei \"%1\" ist keine darstellbare SVG-Grafik oder verweist auf "
                                    "Inhalte außerhalb der Datei. Das Logo wurde nicht geändert.")
                         .arg(QFileInfo(pfad).fileName());
            return false;
        }
        wert = text;
        return true;
    }
    // Decoded only as a test. The original bytes are what gets stored, so the picture is not
    // compressed a second time.
    if (QImage::fromData(daten).isNull()) {
        fehler = QStringLiteral("Die Datei \"%1\" ist keine lesbare Grafik. Das Logo wurde nicht geändert.")
                     .arg(QFileInfo(pfad).fileName());
        return false;
    }
    TBase64Converter b64;
    b64.SourceStream().write(daten);
    if (!b64.Encode()) {
        fehler = QStringLiteral("Die Grafik konnte nicht umgewandelt werden.");
        return false;
    }
    wert = QString::fromLatin1(b64.DestinationStream().data());
    return true;
}

QImage LogoBild(const QString &wert)
{
    if (wert.trimmed().isEmpty())
        return {};
    // References are checked again when drawing, because a value in the database need not have
    // come through LogoAusDatei. In the base64 branch, characters outside the alphabet, such as
    // line breaks, are skipped.
    if (LogoIstSvg(wert))
        return svgNurInnen(wert) ? svgBild(wert) : QImage();
    return QImage::fromData(QByteArray::fromBase64(wert.toLatin1()));
}

bool LogoSpeichern(db::Connection &con, int schulId, const QString &wert, QString &fehler)
{
    // Covers both the count and the write that depends on it. The update touches only LogoBase64,
    // so other columns of an existing row keep their values.
    db::Transaction t(con);
    const bool vorhanden =
        con.scalar(QStringLiteral("select count(*) from EigeneSchule_Logo where EigeneSchule_ID=?"),
                   {schulId})
            .toInt() > 0;
    const bool ok =
        vorhanden
            ? con.execute(QStringLiteral("update EigeneSchule_Logo set LogoBase64=? where EigeneSchule_ID=?"),
                          {wert, schulId})
            : con.execute(
                  QStringLiteral("insert into EigeneSchule_Logo (EigeneSchule_ID, LogoBase64) values (?, ?)"),
                  {schulId, wert});
    // The commit is tried only after a successful write; either failure ends with the connection's
    // last error text.
    if (!ok || !t.commit()) {
        fehler = con.lastErrorText();
        return false;
    }
    return true;
}

// Sets the column to null, which LogoLesen returns as empty text and LogoBild turns into a null
// image.
bool LogoLoeschen(db::Connection &con, int schulId, QString &fehler)
{
    // Only the logo: the row keeps its other picture.
    if (!con.execute(QStringLiteral("update EigeneSchule_Logo set LogoBase64=null where EigeneSchule_ID=?"),
                     {schulId})) {
        fehler = con.lastErrorText();
        return false;
    }
    return true;
}

QString LogoLesen(db::Connection &con, int schulId)
{
    return con
        .scalar(QStringLiteral("select LogoBase64 from EigeneSchule_Logo where EigeneSchule_ID=?"), {schulId})
        .toString();
}

// ---------------------------------------------------------------- ministry link

QString EigeneSchuleMinisteriumsLinkEinstellung()
{
    // Returns the machine-wide setting unchecked; pass it through EigeneSchuleMinisteriumsLink
    // before using it as a link.
    return util::RegReadString(util::RegRoot::LocalMachine, util::RegDefaultKey(),
                               QStringLiteral("SchuldatenAenderungLink"));
}

QUrl EigeneSchuleMinisteriumsLink(const QString &einstellung)
{
    const QUrl url(einstellung.trimmed(), QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so "HTTPS" passes too. Other schemes, plain text and an
    // address without a host give the empty URL.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}
