/*
 * Turns one field definition and one source row into the text that goes into the export.
 * FeldwertErmitteln picks the route from the definition: a lookup statement, a catalogue table, a
 * code list or plain formatting. It reads the row only through TExportZeile, so fetched rows and
 * datasets work alike. Prepared statements, their results and the catalogue indexes stay with the
 * TFeldwertErmittler for its whole life, so data changed after the first read of a key is not seen
 * by it. A failed lookup statement yields an empty text and is counted per field for Fehler().
 */
#include "exchange/textexport/feldwerte.h"

#include <QRegularExpression>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/tokens.h"

namespace textexport_feldwerte {

QString gekuerzt(const QString &text, int breite)
{
    return text.left(breite);
}

ExportFeldArt artVonTyp(db::FieldType typ)
{
    if (db::isTextType(typ))
        return ExportFeldArt::Text;
    if (db::isNumericType(typ))
        return ExportFeldArt::Zahl;
    return ExportFeldArt::Sonstig;
}

} // namespace textexport_feldwerte

// Each width is applied here once. With a "Ja" word of 12 characters ValueTrue keeps the first 10,
// while JaText keeps all 12 for codeWort.
TExportWertOptionen TExportWertOptionen::AusEinstellungen(const TTextExportEinstellungen &e)
{
    using textexport_feldwerte::gekuerzt;
    TExportWertOptionen o;
    o.TextQuote = gekuerzt(e.textBegrenzer, 1);
    // Takes the delimiter already cut to one character, so TextQuote has to be set before this
    // line.
    o.DateQuote = e.datumsBegrenzer ? o.TextQuote : QString();
    o.DateFormat = gekuerzt(TextExportDatumsFormat(e.datumsFormat), 20);
    o.ValueTrue = gekuerzt(e.logischJa, 10);
    o.ValueFalse = gekuerzt(e.logischNein, 10);
    // Only the female and male words have a fallback; empty words for "divers" and "ohne Angabe"
    // stay empty.
    o.Weiblich = e.weiblich.isEmpty() ? QStringLiteral("w") : gekuerzt(e.weiblich, 10);
    o.Maennlich = e.maennlich.isEmpty() ? QStringLiteral("m") : gekuerzt(e.maennlich, 10);
    o.Divers = gekuerzt(e.divers, 10);
    o.OhneAngabe = gekuerzt(e.ohneAngabe, 10);
    o.Separator = gekuerzt(e.trennzeichen, 1);
    o.JaText = e.logischJa;
    o.NeinText = e.logischNein;
    return o;
}

// JaText and NeinText have no counterpart in the formatter's structure; codeWort reads them
// directly from the options.
TExportEinstellungen TExportWertOptionen::Formatierung() const
{
    TExportEinstellungen f;
    f.textBegrenzer = TextQuote;
    f.datumBegrenzer = DateQuote;
    f.datumsFormat = DateFormat;
    f.textWahr = ValueTrue;
    f.textFalsch = ValueFalse;
    f.weiblich = Weiblich;
    f.maennlich = Maennlich;
    f.divers = Divers;
    f.sonstiges = OhneAngabe;
    f.feldTrenner = Separator;
    return f;
}

// Collects the matching rows in table order and returns an empty list for an inactive table. The
// key is compared without regard to case.
QList<TTextExportFeld> TTextExportFeld::AusTabelle(db::Dataset &tabelle, const QString &datenartKrz)
{
    QList<TTextExportFeld> felder;
    if (!tabelle.isActive())
        return felder;
    // The table is shared with other users of the catalogue, so the walk below remembers the
    // current record and goes back to it afterwards.
    const db::Bookmark pos = tabelle.bookmark();
    // A missing column and a null value both become an empty text, so callers need only test
    // isEmpty().
    const auto text = [&tabelle](const char *name) {
        const db::Field *f = tabelle.findField(QString::fromLatin1(name));
        return f && !f->isNull() ? f->asString() : QString();
    };
    for (bool ok = tabelle.first(); ok; ok = tabelle.next()) {
        // The values are assigned by position, so their order must match the order of the members
        // in TTextExportFeld.
        TTextExportFeld f{text("DatenartKrz"),    text("Feldname"),     text("AnzeigeText"),
                          text("Feldtyp"),        text("Feldwerte"),    text("Ergebniswerte"),
                          text("LookupFeldname"), text("LookupSQLText")};
        if (datenartKrz.isEmpty() || f.DatenartKrz.compare(datenartKrz, Qt::CaseInsensitive) == 0)
            felder.append(f);
    }
    if (tabelle.bookmarkValid(pos))
        tabelle.gotoBookmark(pos);
    return felder;
}

// Column indexes are kept as long as the same result set is passed, so moving from row to row
// costs no new search. The comparison is by pointer: the columns of a result set must not change
// while it is in use here.
void TResultSetZeile::Setzen(const db::ResultSet *rs, int zeile)
{
    if (rs != m_rs)
        m_spalten.clear();
    m_rs = rs;
    m_zeile = zeile;
}

int TResultSetZeile::Spalte(const QString &name) const
{
    if (!m_rs)
        return -1;
    // The lower-case key lets "Name" and "NAME" share one entry. A column that was not found is
    // stored as -1 and not searched again.
    const QString schluessel = name.toLower();
    auto it = m_spalten.constFind(schluessel);
    if (it != m_spalten.cend())
        return it.value();
    const int s = m_rs->indexOf(name);
    m_spalten.insert(schluessel, s);
    return s;
}

// A row position outside the result set gives an invalid QVariant instead of an access past the
// end. The column needs no upper check, because value() on the row's list returns an invalid
// QVariant for an index that is too large.
QVariant TResultSetZeile::Wert(int spalte) const
{
    if (!m_rs || spalte < 0 || m_zeile < 0 || m_zeile >= m_rs->rows.size())
        return {};
    return m_rs->rows.at(m_zeile).value(spalte);
}

ExportFeldArt TResultSetZeile::Art(int spalte) const
{
    if (!m_rs || spalte < 0 || spalte >= m_rs->columns.size())
        return ExportFeldArt::Sonstig;
    return textexport_feldwerte::artVonTyp(m_rs->columns.at(spalte).type);
}

int TDatasetZeile::Spalte(const QString &name) const
{
    const db::Field *f = m_ds->findField(name);
    return f ? f->index() : -1;
}

// The number is the field's own index(), as Spalte returns it, and not its place in the field
// list. The fields are therefore searched for it, here and in Art.
QVariant TDatasetZeile::Wert(int spalte) const
{
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i)->index() == spalte)
            return m_ds->field(i)->value();
    return {};
}

ExportFeldArt TDatasetZeile::Art(int spalte) const
{
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i)->index() == spalte)
            return textexport_feldwerte::artVonTyp(m_ds->field(i)->dataType());
    return ExportFeldArt::Sonstig;
}

// The text must start with "select" followed by white space and contain no semicolon anywhere.
// "SELECT a from b" passes; "selected" fails for lack of white space, and "select 1;" fails even
// though the semicolon comes last.
bool TextExportLookupErlaubt(const QString &sql)
{
    static const QRegularExpression anfang(QStringLiteral("^select\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString t = sql.trimmed();
    return anfang.match(t).hasMatch() && !t.contains(QLatin1Char(';'));
}

// Entry of m_statements. One without a statement stands for a failed preparation and is kept as
// well, so the same text is not prepared again for each row.
struct TFeldwertErmittler::Vorbereitet
{
    std::unique_ptr<db::Statement> st;
    QString fehler;  // when it could not be prepared
    int spalte = -2; // result column, found on the first run
    // Results by bound value: within the run's read transaction the same key gives the same row,
    // so a class or place shared by many students is read once.
    struct Ergebnis
    {
        QVariant wert;
        bool zeileDa = false;
        QString fehler;
    };
    QHash<QString, Ergebnis> ergebnisse;
};

// m_format is built from m_opt, not from the parameter, which has been moved from by then. This
// relies on m_opt being declared before m_format.
TFeldwertErmittler::TFeldwertErmittler(db::Connection *lookup, rest::TDM_REST *kataloge,
                                       TExportWertOptionen optionen)
    : m_lookup(lookup), m_kataloge(kataloge), m_opt(std::move(optionen)), m_format(m_opt.Formatierung())
{
}

TFeldwertErmittler::~TFeldwertErmittler() = default;

// Keeps the first message for a field and only counts later ones, even if their text differs. A
// lookup that fails in 300 rows gives one line ending in "(300 Zeilen)".
void TFeldwertErmittler::fehlerMerken(const QString &feld, const QString &text)
{
    auto it = m_fehler.find(feld);
    if (it == m_fehler.end())
        m_fehler.insert(feld, {text, 1});
    else
        ++it->second;
}

QStringList TFeldwertErmittler::Fehler() const
{
    QStringList zeilen;
    for (auto it = m_fehler.cbegin(); it != m_fehler.cend(); ++it)
        zeilen << QStringLiteral("Feld \"%1\": %2 (%3 %4)")
                      .arg(it.key(), it.value().first)
                      .arg(it.value().second)
                      .arg(it.value().second == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"));
    return zeilen;
}

// Translates a stored code into its output word by position. With codes "A;B", words "Alt;Neu" and
// the value "B", the position is 2 and the result is "Neu" in text delimiters. A value that is not
// in the list is returned as it is, without delimiters.
QString TFeldwertErmittler::codeWort(const QString &feldwerte, const QString &ergebniswerte,
                                     const QString &v) const
{
    const QString sep = QStringLiteral(";");
    // The code list "NULL", in exactly this spelling, tests for emptiness: an empty value gives
    // the "Ja" text, any other the "Nein" text, both uncut and without delimiters.
    if (feldwerte.compare(QLatin1String("NULL"), Qt::CaseSensitive) == 0)
        return v.isEmpty() ? m_opt.JaText : m_opt.NeinText;
    const int k = TokenIndex(feldwerte, sep, v);
    if (k > 0)
        return m_opt.TextQuote + GetToken(ergebniswerte, sep, k) + m_opt.TextQuote;
    return v;
}

QString TFeldwertErmittler::sqlLookup(const TTextExportFeld &feld, const TExportZeile &zeile)
{
    const int spalte = zeile.Spalte(feld.Feldname);
    const QVariant schluessel = spalte < 0 ? QVariant() : zeile.Wert(spalte);
    const ExportFeldArt art = spalte < 0 ? ExportFeldArt::Sonstig : zeile.Art(spalte);
    QString sql = feld.LookupSQLText.trimmed();
    QVariantMap werte;
    // When binding reports failure no statement is run: a text column then gives a pair of
    // quotation marks, any other column nothing. The call also works on sql itself, and the result
    // is the key of the statement cache below.
    if (!ExportPlatzhalterBinden(sql, schluessel, art, AbschnitteProJahr, JahrgaengeProJahr, 0, Abschnitt,
                                 Schuljahr, QStringLiteral("TEXPWERT"), werte))
        return zeile.IstText(spalte) ? QStringLiteral("\"\"") : QString();
    // The reference into the hash stays valid only while nothing is inserted into m_statements, so
    // no other lookup may be started from within this method.
    std::shared_ptr<Vorbereitet> &p = m_statements[sql];
    if (!p) {
        p = std::make_shared<Vorbereitet>();
        // The text is checked before the connection, so a refused statement is never handed to
        // prepare().
        if (!TextExportLookupErlaubt(sql))
            p->fehler = QStringLiteral("Die Abfrage ist keine einzelne SELECT-Anweisung.");
        else if (!m_lookup || !m_lookup->isOpen())
            p->fehler = QStringLiteral("Keine Verbindung für die Abfrage.");
        else if (!(p->st = m_lookup->prepare(sql)))
            p->fehler = m_lookup->lastErrorText();
    }
    if (!p->st) {
        fehlerMerken(feld.AnzeigeText, p->fehler);
        return {};
    }
    const QVariant gebunden = werte.value(QStringLiteral("TEXPWERT"));
    // The type number belongs to the key so that the number 5 and the text "5" get separate
    // results although both print as 5.
    const QString schluesselText =
        QString::number(gebunden.typeId()) + QLatin1Char(':') + gebunden.toString();
    auto gemerkt = p->ergebnisse.constFind(schluesselText);
    if (gemerkt == p->ergebnisse.cend()) {
        Vorbereitet::Ergebnis e;
        db::Statement &st = *p->st;
        // The statement is shared by many keys, so it is reset before new values are bound and
        // again once the row has been read.
        st.reset();
        for (auto it = werte.cbegin(); it != werte.cend(); ++it)
            st.bind(it.key(), it.value());
        if (!st.exec()) {
            e.fehler = st.error().message;
        } else {
            if (p->spalte == -2) {
                p->spalte = -1;
                for (int i = 0; i < st.columnCount(); ++i)
                    if (st.column(i).name.compare(feld.LookupFeldname, Qt::CaseInsensitive) == 0) {
                        p->spalte = i;
                        break;
                    }
            }
            // A row with the wanted column gives its value, a row without it an error. No row and
            // no error leaves wert null, which counts as an empty result and not as a failure.
            e.zeileDa = st.next();
            if (e.zeileDa && p->spalte >= 0)
                e.wert = st.value(p->spalte);
            else if (e.zeileDa)
                e.fehler =
                    QStringLiteral("Die Abfrage liefert keine Spalte \"%1\".").arg(feld.LookupFeldname);
            else if (!st.error().isEmpty())
                e.fehler = st.error().message;
        }
        st.reset();
        // Errors are stored like results: a key that failed is not run again, yet fehlerMerken
        // still counts each row that uses it.
        gemerkt = p->ergebnisse.insert(schluesselText, e);
    }
    if (!gemerkt->fehler.isEmpty()) {
        fehlerMerken(feld.AnzeigeText, gemerkt->fehler);
        return {};
    }
    const QVariant wert = gemerkt->wert;
    // The looked-up value can itself be a code. It is then translated by the code list and does
    // not pass through the formatter.
    if (!feld.Feldwerte.isEmpty())
        return codeWort(feld.Feldwerte, feld.Ergebniswerte, wert.isNull() ? QString() : wert.toString());
    QString text;
    ExportFeldwertFormatieren(wert, feld.LookupFeldname,
                              feld.Feldtyp.isEmpty() ? QChar() : feld.Feldtyp.at(0), text, 0, 0, m_format);
    return text;
}

// A lookup takes precedence over a code list, and a code list over plain formatting.
QString TFeldwertErmittler::FeldwertErmitteln(const TTextExportFeld &feld, const TExportZeile &zeile)
{
    const QChar typ = feld.Feldtyp.isEmpty() ? QChar() : feld.Feldtyp.at(0);
    if (!feld.LookupFeldname.isEmpty()) {
        // This test is looser than TextExportLookupErlaubt on purpose of routing alone: a text
        // that starts with "select" but breaks the rule ends as a counted error in sqlLookup, not
        // as a catalogue search.
        if (feld.LookupSQLText.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            return sqlLookup(feld, zeile);
        const QVariant v = zeile.Wert(feld.Feldname);
        // The catalogue value is returned as stored, without text delimiters.
        return KatalogWertSuchen(v.isNull() ? QString() : v.toString(), feld.LookupFeldname,
                                 feld.LookupSQLText.trimmed());
    }
    const bool geschlecht = feld.AnzeigeText.compare(QLatin1String("Geschlecht"), Qt::CaseInsensitive) == 0;
    const int spalte = zeile.Spalte(feld.Feldname);
    const QVariant wert = spalte < 0 ? QVariant() : zeile.Wert(spalte);
    const QString v = wert.isNull() ? QString() : wert.toString();
    if (!feld.Feldwerte.isEmpty() && !geschlecht)
        return codeWort(feld.Feldwerte, feld.Ergebniswerte, v);
    QString text;
    if (!feld.Feldwerte.isEmpty()) {
        const int k = TokenIndex(feld.Feldwerte, QStringLiteral(";"), v);
        // For the field "Geschlecht" the first two codes go through the formatter, which holds the
        // configured words in m_format. A later code, such as the third, takes its word from
        // Ergebniswerte.
        if (k == 1 || k == 2) {
            ExportFeldwertFormatieren(wert, feld.Feldname, typ, text, 0, 0, m_format);
            return text;
        }
        return m_opt.TextQuote + GetToken(feld.Ergebniswerte, QStringLiteral(";"), k) + m_opt.TextQuote;
    }
    ExportFeldwertFormatieren(wert, feld.Feldname, typ, text, 0, 0, m_format);
    return text;
}

// Finds a value in a catalogue table through an index built on first use. "Kat.Bez" with "Kz = x"
// means table Kat, value column Bez and key column Kz, kept under the name "kat.bez.kz". An
// unknown key gives an empty text.
QString TFeldwertErmittler::KatalogWertSuchen(const QString &schluessel, const QString &lookupFeldname,
                                              const QString &lookupSQLText)
{
    const qsizetype punkt = lookupFeldname.indexOf(QLatin1Char('.'));
    const QString tabelle = punkt < 0 ? lookupFeldname : lookupFeldname.left(punkt);
    const QString spalte = punkt < 0 ? QString() : lookupFeldname.mid(punkt + 1);
    const QString schluesselSpalte = lookupSQLText.section(QLatin1Char('='), 0, 0).trimmed();
    const QString name =
        (tabelle + QLatin1Char('.') + spalte + QLatin1Char('.') + schluesselSpalte).toLower();
    auto it = m_katalogIndex.find(name);
    if (it == m_katalogIndex.end()) {
        QHash<QString, QString> index;
        db::MemTable *t = nullptr;
        if (m_kataloge)
            for (db::MemTable *k : m_kataloge->tables())
                if (k->objectName().compare(tabelle, Qt::CaseInsensitive) == 0) {
                    t = k;
                    break;
                }
        if (t && t->isActive()) {
            const db::Field *sf = t->findField(schluesselSpalte);
            const db::Field *wf = t->findField(spalte);
            if (sf && wf) {
                const db::Bookmark pos = t->bookmark();
                t->disableControls();
                for (bool ok = t->first(); ok; ok = t->next()) {
                    const QString k = sf->isNull() ? QString() : sf->asString();
                    // With duplicate keys the first record wins, as it would in a search from the
                    // top. Null keys are filed under the empty text.
                    if (!index.contains(k))
                        index.insert(k, wf->isNull() ? QString() : wf->asString());
                }
                if (t->bookmarkValid(pos))
                    t->gotoBookmark(pos);
                t->enableControls();
            }
        }
        // The index is stored even when the table or a column was not found, so later calls return
        // empty texts without searching again.
        it = m_katalogIndex.insert(name, index);
    }
    return it.value().value(schluessel);
}

QString KatalogWertSuchen(const QString &schluessel, const QString &lookupFeldname,
                          const QString &lookupSQLText)
{
    // The index lives only as long as this temporary object and is rebuilt on each call; for many
    // values one lasting TFeldwertErmittler is much cheaper. The null connection does no harm,
    // because a catalogue search does not use it.
    TFeldwertErmittler e(nullptr, rest::DM_REST, {});
    return e.KatalogWertSuchen(schluessel, lookupFeldname, lookupSQLText);
}
