/*
 * Fills a primary school's demo database with what its certificates need and builds the Word
 * template they merge into. The template part composes WordprocessingML from small run and
 * paragraph helpers, then packs it into a .docx in memory through libzip. The data part reads the
 * current term's students once, ordered by class and name, and picks codes, recommendations,
 * support focuses and remarks by a student's position in that list, not at random. At the end it
 * writes the template to disk and stores settings rows that point to it. A failed statement stops
 * the run with std::runtime_error, and rows written before it are not undone here.
 */
#include "server/demo/gszeugnisdemo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <stdexcept>

#include <zip.h>

#include "core/db/connection.h"
#include "server/privatefiles.h"

namespace ovrak::demo {

namespace gszeugnisdemo_detail {

// Makes a string fit for XML element text. Quotes stay as they are, so the result suits text nodes
// but not a quoted attribute value.
QString esc(QString s)
{
    // The ampersand has to go first: replaced last, it would hit the entities just made, and "<"
    // would end up as "&amp;lt;" instead of "&lt;".
    return s.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
}

// One run of literal text, bold if fett is set. xml:space="preserve" keeps leading and trailing
// blanks, which the labels rely on: without it Word may drop the blank after "Klasse " and join
// the label to the field.
QString text(const QString &t, bool fett = false)
{
    // Both values go into one arg() call, which substitutes them in a single pass; with chained
    // calls, a "%2" inside the first value would be taken for a placeholder.
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(fett ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), esc(t));
}

// The simple form, as most documents carry it.
QString einfach(const QString &feld)
{
    // The field name appears twice: in the instruction, which a merge reads, and between
    // guillemets as the visible result shown until the merge replaces it.
    return QStringLiteral(
               "<w:fldSimple w:instr=\" MERGEFIELD %1 \\* MERGEFORMAT \"><w:r><w:rPr><w:noProof/></w:rPr>"
               "<w:t>\u00AB%2\u00BB</w:t></w:r></w:fldSimple>")
        .arg(feld.contains(u' ') ? u'"' + feld + u'"' : feld, esc(feld));
}

// The complex form (begin, instruction, separate, result, end), as the word processor writes it
// after editing.
QString komplex(const QString &feld)
{
    // The instruction is split over two instrText runs, " MERGEFIELD " and the name. A reader has
    // to join all the instruction text between begin and separate before it can recognise the
    // field; looking at one run alone finds either no name or no keyword.
    return QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                          "<w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD </w:instrText></w:r>"
                          "<w:r><w:instrText xml:space=\"preserve\">%1 </w:instrText></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                          "<w:r><w:rPr><w:i/></w:rPr><w:t>\u00AB%2\u00BB</w:t></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
        .arg(esc(feld), esc(feld));
}

// Wraps finished runs and fields in one paragraph. The content is markup already and must not be
// escaped again, or its tags would show up as text.
QString absatz(const QString &inhalt)
{
    return QStringLiteral("<w:p>") + inhalt + QStringLiteral("</w:p>");
}

} // namespace gszeugnisdemo_detail

using namespace gszeugnisdemo_detail;

// Collects the paragraphs in body, wraps them in the document part, adds the content types and the
// package relationship, and zips the three. Returns the bytes of the finished .docx and leaves
// writing them to the caller; nothing here touches the disk or the database.
QByteArray gsZeugnisVorlage()
{
    QString body;
    body += absatz(einfach(QStringLiteral("SchulName1")) + text(QStringLiteral(", ")) +
                   einfach(QStringLiteral("SchulOrt")));
    body += absatz(text(QStringLiteral("Zeugnis"), true));
    body +=
        absatz(text(QStringLiteral("für ")) + einfach(QStringLiteral("Vorname")) + text(QStringLiteral(" ")) +
               einfach(QStringLiteral("Name")) + text(QStringLiteral(", geboren am ")) +
               einfach(QStringLiteral("Geburtsdatum")) + text(QStringLiteral(" (")) +
               einfach(QStringLiteral("GeschlechtText")) + text(QStringLiteral(")")));
    body += absatz(text(QStringLiteral("Klasse ")) + einfach(QStringLiteral("Klasse")) +
                   text(QStringLiteral(", Jahrgang ")) + einfach(QStringLiteral("Jahrgang")) +
                   text(QStringLiteral(", Schuljahr ")) + einfach(QStringLiteral("Schuljahr")));
    body += absatz(text(QStringLiteral("Deutsch: ")) + einfach(QStringLiteral("D_Note")) +
                   text(QStringLiteral("   Mathematik: ")) + einfach(QStringLiteral("M_Note")) +
                   text(QStringLiteral("   Sachunterricht: ")) + einfach(QStringLiteral("SU_Note")));
    body += absatz(text(QStringLiteral("Religion: ")) + einfach(QStringLiteral("Religion")));
    body += absatz(text(QStringLiteral("Arbeits- und Sozialverhalten: ")) +
                   einfach(QStringLiteral("Arbeits_Sozialverhalten")));
    body += absatz(text(QStringLiteral("Bemerkungen: ")) + einfach(QStringLiteral("ZeugnisBemerkung")));
    // Two spellings of the promotion field stand side by side, both in the complex form. The lines
    // for recommendation, first school day, head and class teacher pair different field names in
    // the same way.
    body += absatz(text(QStringLiteral("Versetzung: ")) + komplex(QStringLiteral("Versetzungstext")) +
                   komplex(QStringLiteral("VersetzungText")));
    body += absatz(text(QStringLiteral("Empfehlung: ")) + einfach(QStringLiteral("SchulformempFehlung")) +
                   komplex(QStringLiteral("ÜbergangsempFehlung_5")));
    body +=
        absatz(text(QStringLiteral("Wiederbeginn des Unterrichts: ")) +
               einfach(QStringLiteral("WiederBeginn")) + einfach(QStringLiteral("WiederBeginn_Unterricht")));
    body += absatz(text(QStringLiteral("Fehlstunden: ")) + einfach(QStringLiteral("FehlStunden_gesamt")) +
                   text(QStringLiteral(", davon unentschuldigt: ")) +
                   einfach(QStringLiteral("FehlStunden_UnEntschuldigt")));
    body += absatz(einfach(QStringLiteral("Schulleitung")) + einfach(QStringLiteral("Schulleiter")) +
                   text(QStringLiteral("        ")) + einfach(QStringLiteral("KlassenLehrerIn")) +
                   komplex(QStringLiteral("KlassenLehrer")) + text(QStringLiteral(" ")) +
                   einfach(QStringLiteral("TextKlassenLehrerIn")));
    // The section properties must be the last child of the body. Sizes are in twentieths of a
    // point: 11906 by 16838 is A4 portrait, and 1417 is a margin of about 2.5 cm.
    body += QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                           "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\" "
                           "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>");
    // The body is joined by concatenation and not put in through arg(), so a percent sign in the
    // template text cannot be mistaken for a placeholder.
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<w:body>") +
        body + QStringLiteral("</w:body></w:document>");
    // A package needs this part to be opened: it gives the content type of the .rels and .xml
    // extensions, and the override marks word/document.xml as the main Word document instead of
    // plain XML.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    // Word finds the document through this relationship and not by a fixed path, so the target has
    // to match the name of the zip entry written below.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // The encoding has to match the UTF-8 named in the XML declaration, since the text holds
    // umlauts and guillemets.
    const QByteArray doc = document.toUtf8();

    // Built in memory: libzip writes into a buffer source that we read back.
    zip_error_t err;
    zip_error_init(&err);
    // The source starts as an empty, growing buffer. ZIP_TRUNCATE makes libzip begin a new archive
    // instead of trying to read one from these zero bytes.
    zip_source_t *puffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t *za = puffer ? zip_open_from_source(puffer, ZIP_TRUNCATE, &err) : nullptr;
    if (!za) {
        // A failed open leaves the source with the caller, so it is freed here; puffer is null if
        // creating the source was what failed.
        if (puffer)
            zip_source_free(puffer);
        zip_error_fini(&err);
        throw std::runtime_error("certificate template: zip");
    }
    // The archive owns one reference to the source and drops it on closing. This extra one keeps
    // the buffer alive so that it can be read back after zip_close; every path from here on has to
    // release it once.
    zip_source_keep(puffer);
    const std::pair<const char *, const QByteArray *> teile[] = {
        {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &doc}};
    for (const auto &[name, daten] : teile) {
        // The final 0 tells libzip not to free the data. It keeps the pointer and reads the bytes
        // only in zip_close, so types, rels and doc must outlive that call.
        zip_source_t *s = zip_source_buffer(za, daten->constData(), zip_uint64_t(daten->size()), 0);
        // A successful zip_file_add hands the entry's source over to the archive. If the call
        // fails, it still belongs to this function and is freed here, before the archive is
        // discarded and the kept buffer reference released.
        if (!s || zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8) < 0) {
            if (s)
                zip_source_free(s);
            zip_discard(za);
            zip_source_free(puffer);
            zip_error_fini(&err);
            throw std::runtime_error("certificate template: zip entry");
        }
    }
    QByteArray aus;
    // The compressed archive is written into the buffer only by zip_close, so the buffer is opened
    // for reading after it. If either call fails, aus stays empty, which the check further down
    // turns into an exception.
    if (zip_close(za) == 0 && zip_source_open(puffer) == 0) {
        // The position at the end of the buffer is the archive's size; the second seek goes back
        // to the start so that the read covers all of it.
        zip_source_seek(puffer, 0, SEEK_END);
        const zip_int64_t groesse = zip_source_tell(puffer);
        zip_source_seek(puffer, 0, SEEK_SET);
        aus.resize(qsizetype(groesse));
        zip_source_read(puffer, aus.data(), zip_uint64_t(groesse));
        zip_source_close(puffer);
    }
    zip_source_free(puffer);
    zip_error_fini(&err);
    if (aus.isEmpty())
        throw std::runtime_error("certificate template: zip close");
    return aus;
}

// A SQLite database "/data/schule.db" gives "/data/GS-Zeugnisse", and schulNr plays no part. With
// a server database there is no school file to sit beside, so the school number keeps the folders
// of several schools apart.
QString gsZeugnisOrdner(db::Connection &c, const QString &schulNr)
{
    if (c.kind() == db::DriverKind::SQLite)
        return QFileInfo(c.params().database).absolutePath() + QStringLiteral("/GS-Zeugnisse");
    return QDir::tempPath() + QStringLiteral("/tessil-demo-gs-zeugnisse/") + schulNr;
}

} // namespace ovrak::demo

namespace ovrak::demo {

namespace gszeugnisdemo_detail {

// Turns the connection's false return into an exception that carries the database's message and
// the SQL, so callers can list statements without checking each one.
void ausfuehren(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    if (!c.execute(sql, werte))
        throw std::runtime_error(("primary certificates: " + c.lastErrorText() + " in " + sql).toStdString());
}

// Reads the whole result into memory, so a caller can run updates while it loops over the rows. No
// match gives an empty list, not an exception.
QList<QVariantList> zeilen(db::Connection &c, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    if (!c.select(sql, rs, werte))
        throw std::runtime_error(("primary certificates: " + c.lastErrorText() + " in " + sql).toStdString());
    return rs.rows;
}

} // namespace gszeugnisdemo_detail

// The order of steps matters: the check for existing promotion codes comes before any are written,
// the remarks loop later clears one code again, and the template file is written before the
// settings that name it.
void writePrimaryCertificateData(db::Connection &c, int currentTermId)
{
    using namespace gszeugnisdemo_detail;
    const QList<QVariantList> schule =
        zeilen(c, QStringLiteral("select SchulNr, SchulformKrz from EigeneSchule"));
    // A database without a school row, or with a school form other than "G", is left untouched; no
    // statement before this point writes anything.
    if (schule.isEmpty() || schule.first().value(1).toString() != QLatin1String("G"))
        return;
    const QString schulNr = schule.first().value(0).toString();

    // The current term's rows by grade level, in name order.
    const QList<QVariantList> abschnitte = zeilen(
        c,
        QStringLiteral(
            "select A.ID, S.ID, J.ASDJahrgang, A.Klasse from SchuelerLernabschnittsdaten A "
            "join Schueler S on S.ID=A.Schueler_ID join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID "
            "where A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and S.Status=2 "
            "order by A.Klasse, S.Name, S.Vorname, S.ID"),
        {currentTermId});
    // Promotion codes per grade level, in turn: empty, "BE", "N" and the ordinary "V".
    const QHash<QString, QStringList> codes{
        {QStringLiteral("E1"), {QString(), QStringLiteral("BE"), QStringLiteral("N"), QStringLiteral("V")}},
        {QStringLiteral("E2"),
         {QStringLiteral("V"), QStringLiteral("BE"), QStringLiteral("V"), QStringLiteral("N")}},
        {QStringLiteral("E3"), {QStringLiteral("V")}},
        {QStringLiteral("03"),
         {QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("V")}},
        {QStringLiteral("04"),
         {QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("V"), QStringLiteral("V")}}};
    // Maps a class to the one its students move to: "E2a" goes on to "3a", and both "3a" and "3X"
    // lead to "4a". Classes of the last grade level have no entry, so their lookup gives an empty
    // string, stored as NULL.
    const QHash<QString, QString> folge{
        {QStringLiteral("E1a"), QStringLiteral("E2a")}, {QStringLiteral("E1b"), QStringLiteral("E2b")},
        {QStringLiteral("E2a"), QStringLiteral("3a")},  {QStringLiteral("E2b"), QStringLiteral("3b")},
        {QStringLiteral("E3a"), QStringLiteral("3X")},  {QStringLiteral("3a"), QStringLiteral("4a")},
        {QStringLiteral("3b"), QStringLiteral("4b")},   {QStringLiteral("3X"), QStringLiteral("4a")}};
    // Handed out in turn to grade level 04 only: the first student gets "H", the sixth "R", and
    // the seventh starts again with "H".
    const QStringList empfehlungen{QStringLiteral("H"),  QStringLiteral("R/Gy"), QStringLiteral("Ohne"),
                                   QStringLiteral("Ge"), QStringLiteral("Gy"),   QStringLiteral("R")};
    // The second half-year's demo carries the term change's own codes; they stay.
    const bool ohneVermerke =
        zeilen(c,
               QStringLiteral(
                   "select count(*) from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=? "
                   "and VersetzungKrz is not null"),
               {currentTermId})
            .first()
            .value(0)
            .toInt() == 0;
    // One counter per grade level, not per class, so a parallel class carries on in the code list
    // where the one before it stopped.
    QHash<QString, int> nr;
    for (const QVariantList &a : abschnitte) {
        const QString asd = a.value(2).toString();
        const QString klasse = a.value(3).toString();
        const int i = nr[asd]++;
        // An unknown grade level falls back to a list with one empty code. The list is therefore
        // never empty, which the modulo below needs.
        const QStringList liste = codes.value(asd, {QString()});
        // In E1 the first four students get no code, "BE", "N" and "V", and the fifth again none.
        // In E3 the list has one entry, so everyone gets "V".
        const QString vk = liste.at(i % liste.size());
        // Who stays behind keeps a class of the same grade level.
        const QString fk =
            vk == QLatin1String("N") || vk == QLatin1String("BE") ? klasse : folge.value(klasse);
        // Once a run has stored codes, the count above is no longer zero, and a later run leaves
        // both the codes and the follow-up classes alone. Empty strings are written as NULL, which
        // is also what that count tests for.
        if (ohneVermerke)
            ausfuehren(
                c,
                QStringLiteral(
                    "update SchuelerLernabschnittsdaten set VersetzungKrz=?, Folgeklasse=? where ID=?"),
                {vk.isEmpty() ? QVariant() : QVariant(vk), fk.isEmpty() ? QVariant() : QVariant(fk),
                 a.value(0)});
        // Written whether or not promotion codes existed. Column 1 is the student's ID, while
        // column 0, used above, is the ID of the term row; mixing them up would update the wrong
        // table's row.
        if (asd == QLatin1String("04"))
            ausfuehren(c, QStringLiteral("update Schueler set Uebergangsempfehlung_JG5=? where ID=?"),
                       {empfehlungen.at(i % empfehlungen.size()), a.value(1)});
    }

    // Support focuses: "LB" and "SB" come with the catalogue, "EZ" is added.
    auto fokus = [&](const char *krz, const char *bez) {
        // Looks the focus up by its statistics code and inserts it only if it is absent, so a
        // second run adds no duplicate. The name in bez is used for a new row only; an existing
        // one keeps its own.
        const QList<QVariantList> da =
            zeilen(c, QStringLiteral("select ID from K_Foerderschwerpunkt where StatistikKrz=?"),
                   {QString::fromLatin1(krz)});
        if (!da.isEmpty())
            return da.first().value(0);
        ausfuehren(
            c,
            QStringLiteral(
                "insert into K_Foerderschwerpunkt (Bezeichnung, StatistikKrz, Sichtbar) values (?, ?, ?)"),
            {QString::fromUtf8(bez), QString::fromLatin1(krz), QStringLiteral("+")});
        // Reads the new row back by its code to learn the ID the database gave it.
        return zeilen(c, QStringLiteral("select ID from K_Foerderschwerpunkt where StatistikKrz=?"),
                      {QString::fromLatin1(krz)})
            .first()
            .value(0);
    };
    const QVariant lb = fokus("LB", "Lernen"), sb = fokus("SB", "Sprache"),
                   ez = fokus("EZ", "Emotionale und soziale Entwicklung");
    // Filters the list already read instead of querying again, so each class keeps its name order
    // and the positions used below are stable.
    auto klassenSchueler = [&](const char *klasse) {
        QList<QVariantList> r;
        for (const QVariantList &a : abschnitte)
            if (a.value(3).toString() == QLatin1String(klasse))
                r << a;
        return r;
    };
    const QList<QVariantList> k3a = klassenSchueler("3a"), k4a = klassenSchueler("4a"),
                              k3b = klassenSchueler("3b");
    // First and second focus of four students. An empty second value is stored as NULL, which also
    // clears a second focus set before.
    const std::pair<QVariant, QVariant> foerder[] = {{lb, {}}, {sb, ez}, {ez, {}}, {lb, sb}};
    // Alternates between the two classes and skips the first student of each: i = 0 and 2 take
    // positions 1 and 2 of 3a, i = 1 and 3 the same positions of 4a. If a class is too short,
    // value() gives an empty row, whose ID is null and matches no student.
    for (int i = 0; i < 4 && i < k3a.size(); ++i)
        ausfuehren(c,
                   QStringLiteral(
                       "update Schueler set Foerderschwerpunkt_ID=?, Foerderschwerpunkt2_ID=? where ID=?"),
                   {foerder[i].first, foerder[i].second, (i % 2 ? k4a : k3a).value(i / 2 + 1).value(1)});
    if (!k3b.isEmpty())
        ausfuehren(c, QStringLiteral("update Schueler set ZieldifferentesLernen=? where ID=?"),
                   {QStringLiteral("+"), k3b.first().value(1)});
    // The first student of 3a is the one the focus loop passes over, so this addition and a focus
    // fall on different students.
    if (!k3a.isEmpty())
        ausfuehren(c, QStringLiteral("update Schueler set Zusatz=? where ID=?"),
                   {QStringLiteral("Emmi"), k3a.first().value(1)});

    // Remarks of the two assigned classes; one without promotion code carries its own sentence.
    int j = 0;
    // j runs on across both classes, 3a first. With four students in 3a, j == 5 is the second
    // student of 4a.
    for (const QVariantList &a : k3a + k4a) {
        const QString asv = QStringLiteral("Arbeitet konzentriert und hilfsbereit mit; hält Absprachen ein.");
        const QString lels =
            j == 5 ? QStringLiteral("Die Lernentwicklung wird im Gespräch mit den Eltern erläutert.")
                   : QStringLiteral("Liest sicher und rechnet im Zahlenraum bis 1000.\r\nSchreibt "
                                    "zusammenhängende Texte.");
        const QString esf =
            QStringLiteral("Leistungsstand und Arbeitshaltung lassen einen erfolgreichen Besuch "
                           "der empfohlenen Schulform erwarten.");
        // Updates the remarks row of this term if there is one and inserts it otherwise, so
        // running again does not leave two rows for the same term.
        if (zeilen(c, QStringLiteral("select ID from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                   {a.value(0)})
                .isEmpty())
            ausfuehren(
                c,
                QStringLiteral(
                    "insert into SchuelerLD_PSFachBem (Abschnitt_ID, ASV, LELS, ESF) values (?, ?, ?, ?)"),
                {a.value(0), asv, lels, esf});
        else
            ausfuehren(
                c,
                QStringLiteral("update SchuelerLD_PSFachBem set ASV=?, LELS=?, ESF=? where Abschnitt_ID=?"),
                {asv, lels, esf, a.value(0)});
        // Takes back the code the first loop gave this student, so it has to come after that loop.
        // ohneVermerke was read before any code was written; if it is true, the code removed is
        // one from this run and not one that was there before. The follow-up class stays.
        if (j == 5 && ohneVermerke)
            ausfuehren(c,
                       QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=null where ID=?"),
                       {a.value(0)});
        ++j;
    }

    // Fills in only missing forms of address and keeps existing ones. Any value of Geschlecht
    // other than '3', NULL included, ends in the else branch.
    ausfuehren(
        c, QStringLiteral("update K_Lehrer set Anrede=case when Geschlecht='3' then 'Herr' else 'Frau' end "
                          "where Anrede is null or Anrede=''"));
    ausfuehren(c, QStringLiteral("update K_Religion set ZeugnisBezeichnung=? where Bezeichnung=?"),
               {QStringLiteral("Evangelische Religionslehre"), QStringLiteral("evangelisch")});
    ausfuehren(c, QStringLiteral("update K_Religion set ZeugnisBezeichnung=? where Bezeichnung=?"),
               {QStringLiteral("Katholische Religionslehre"), QStringLiteral("katholisch")});

    // The template and two assignment rows, the settings as the certificate dialog stores them.
    const QString ordner = gsZeugnisOrdner(c, schulNr);
    const QString vorlage = ordner + QStringLiteral("/GS-Zeugnisvorlage.docx");
    // The file comes before the settings: if it cannot be written, the exception keeps assignment
    // rows from being stored that name a template which is not there.
    if (!writePrivateFile(vorlage, gsZeugnisVorlage()))
        throw std::runtime_error("primary certificates: template not written");
    // Works on a copy, because replace() changes the string it is called on. The setting holds the
    // path with backslashes, so "/tmp/a.docx" is stored as "\tmp\a.docx", while the file itself
    // was written under the path with slashes.
    const QString gespeichert = QString(vorlage).replace(u'/', u'\\');
    QJsonArray rows;
    // One assignment per class, both naming the same template. The grade level comes from the
    // first character: "3a" gives "03", and anything not starting with 3 gives "04", so a further
    // class of another level would need its own case.
    for (const char *klasse : {"3a", "4a"})
        rows.append(QJsonObject{
            {QStringLiteral("Klasse"), QString::fromLatin1(klasse)},
            {QStringLiteral("Jahrgang"), klasse[0] == '3' ? QStringLiteral("03") : QStringLiteral("04")},
            {QStringLiteral("ZeugnisDatei"), gespeichert},
            {QStringLiteral("ZeugnisName"), QStringLiteral("GS-Zeugnisvorlage.docx")},
            {QStringLiteral("Halbjahr"), 0}});
    // All values are stored as text; the assignment rows go into a single setting as compact JSON.
    const std::pair<const char *, QString> werte[] = {
        {"GSZeugnis_Schulleiter", QStringLiteral("Dr. Marta Beispiel, Schulleiterin")},
        {"GSZeugnis_WiederBeginn", QStringLiteral("Montag, 2. Februar, 8.00 Uhr")},
        {"GSZeugnis_ElternsprechTag", QStringLiteral("Elternsprechtag am 12. Februar$15.00 bis 18.00 Uhr")},
        {"GSZeugnis_FormatKL", QStringLiteral("0")},
        {"GSZeugnis_Format", QStringLiteral("0")},
        {"GSZeugnis_Zuordnungen", QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}};
    // Deleting before inserting leaves one row per key however often this runs, and replaces a
    // value that was stored earlier.
    for (const auto &[schluessel, wert] : werte) {
        ausfuehren(c,
                   QStringLiteral("delete from Client_Konfiguration_Global where AppName=? and Schluessel=?"),
                   {QStringLiteral("Tessil3000"), QString::fromLatin1(schluessel)});
        ausfuehren(
            c,
            QStringLiteral(
                "insert into Client_Konfiguration_Global (AppName, Schluessel, Wert) values (?, ?, ?)"),
            {QStringLiteral("Tessil3000"), QString::fromLatin1(schluessel), wert});
    }
}

} // namespace ovrak::demo
