/*
 * Shows one row of SchuelerAbgaenge in a dialog, lets the user edit it and writes it back when the
 * dialog closes. Oeffnen loads the row into m_alt and the widgets; from then on the widgets hold
 * the current state, and Zeile() rebuilds a row from them whenever a filter, a school choice or
 * the save needs it. Drop-down lists are filled just before they open, from the catalogue datasets
 * or from the school list loaded in Oeffnen, and what the user typed survives the refill. Closing
 * runs through done(), which compares Zeile() with m_alt, asks, checks the dates and stores
 * through TAbgangDetailsDaten.
 */
#include "selection/abgangdetails.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/filterexpression.h"
#include "core/util/germanformat.h"
#include "ui/msgdialog.h"

namespace {

// Blank text becomes an invalid QVariant, which is bound as NULL, so the table holds no empty
// strings from this dialog. Other text loses its outer spaces: " Realschule " is stored as
// "Realschule".
QVariant abgTextOderNull(const QString &t)
{
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed());
}

// The column may arrive as a date, a date with time or text, depending on the database driver.
// Null and unreadable values both end as an invalid QDate, which the rest of the code treats as
// "no date".
QDate abgDatumAus(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // The first ten characters hold the ISO date, so "2021-07-31 00:00:00" is cut to "2021-07-31"
    // and a time part does not spoil the parsing.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// An invalid date gives an empty field, the counterpart of abgDatumAus.
QString abgDatumText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// The key is what the row stores, the text is what the box shows. The list is built once at the
// first call, so the returned reference stays valid for callers that keep it.
const QList<std::pair<QString, QString>> &AbgangsSchulformen()
{
    static const QList<std::pair<QString, QString>> formen{
        {QStringLiteral("G"), QStringLiteral("Grundschule")},
        {QStringLiteral("H"), QStringLiteral("Hauptschule")},
        {QStringLiteral("R"), QStringLiteral("Realschule")},
        {QStringLiteral("GE"), QStringLiteral("Gesamtschule")},
        {QStringLiteral("GY"), QStringLiteral("Gymnasium")},
        {QStringLiteral("WB"), QStringLiteral("Weiterbildungskolleg")},
        {QStringLiteral("BK"), QStringLiteral("Berufskolleg")},
        {QStringLiteral("FW"), QStringLiteral("Freie Waldorfschule")},
        {QStringLiteral("V"), QStringLiteral("nicht umorganisierte Volksschule")},
        {QStringLiteral("S"), QStringLiteral("Förderschule")},
        {QStringLiteral("SR"), QStringLiteral("FörderSchule im Bereich Realschule")},
        {QStringLiteral("SG"), QStringLiteral("FörderSchule im Bereich Gymnasium")},
        {QStringLiteral("SB"), QStringLiteral("FörderSchule im Bereich Berufskolleg")}};
    return formen;
}

// The trim covers street and house number together, so a missing number leaves no space before the
// comma: "Hauptstr." and "" give "Hauptstr., 12345 Ort".
QString AbgangSchulAnschrift(const TSchulKatalogEintrag &s)
{
    return (s.Strassenname + QLatin1Char(' ') + s.HausNr).trimmed() + QStringLiteral(", ") + s.PLZ +
           QLatin1Char(' ') + s.Ort;
}

// All four school fields are replaced together, also by empty catalogue values, so the row never
// mixes the number of one school with the name of another. ID, dates, years and remarks stay
// untouched.
void SchulNrUebernehmen(TAbgangZeile &z, const TSchulKatalogEintrag &s)
{
    z.AbgangsSchulNr = s.SchulNr;
    z.AbgangsSchulform = s.SchulformKrz;
    z.AbgangsSchule = s.KurzBez;
    z.AbgangsSchuleAnschr = AbgangSchulAnschrift(s);
}

// On success only *filter is written, on refusal only *meldung; the caller must pass both
// pointers, as neither is checked. The form goes through quote() because it becomes part of the
// filter text.
bool JahrgangsFilter(const QString &schulform, QString *filter, QString *meldung)
{
    if (schulform.trimmed().isEmpty()) {
        *meldung = QStringLiteral("Keine Schulform ausgewählt");
        return false;
    }
    *filter = QStringLiteral("schulform=") + db::FilterExpression::quote(schulform.trimmed());
    return true;
}

bool AbgangsartFilter(const QString &schulform, const QString &lsJahrgang, QString *filter, QString *meldung)
{
    const QString sf = schulform.trimmed();
    // For these two forms the catalogue is narrowed by school form alone, so a missing leaving
    // year does not keep the list shut. The comparison is exact, capitals included.
    if (sf == u"BK" || sf == u"SB") {
        *filter = QStringLiteral("schulform=") + db::FilterExpression::quote(sf);
        return true;
    }
    // From here on the year is part of the condition. Without it the pattern would be "%--%",
    // which names no year.
    if (lsJahrgang.trimmed().isEmpty()) {
        *meldung = QStringLiteral("Kein Abgangsjahrgang definiert");
        return false;
    }
    *filter = QStringLiteral("(schulform=%1) and (jahrgaenge like %2)")
                  .arg(db::FilterExpression::quote(sf),
                       db::FilterExpression::quote(QStringLiteral("%-") + lsJahrgang.trimmed() +
                                                   QStringLiteral("-%")));
    return true;
}

// Fills z by column position, so the select list and the indexes 0 to 11 below must change
// together. On failure z keeps its old content.
bool TAbgangDetailsDaten::Lesen(qint64 id, TAbgangZeile &z, QString *fehler)
{
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("select ID, AbgangsSchulform, AbgangsSchulNr, AbgangsSchule, "
                                   "AbgangsSchuleAnschr, LSSGL, LSBeginnDatum, LSSchulEntlassDatum, "
                                   "LSBeginnJahrgang, LSJahrgang, AbgangsBeschreibung, BemerkungIntern "
                                   "from SchuelerAbgaenge where ID=?"),
                    rs, {id}) ||
        rs.rows.isEmpty()) {
        // A failed query and an empty result share this branch; the error text of the connection
        // tells them apart, and when it is empty the row was simply not found.
        if (fehler)
            *fehler = m_c.lastErrorText().isEmpty() ? QStringLiteral("Kein Eintrag vorhanden")
                                                    : m_c.lastErrorText();
        return false;
    }
    const QVariantList &r = rs.rows.first();
    z.ID = r[0].toLongLong();
    z.AbgangsSchulform = r[1].toString();
    z.AbgangsSchulNr = r[2].toString();
    z.AbgangsSchule = r[3].toString();
    z.AbgangsSchuleAnschr = r[4].toString();
    z.LSSGL = r[5].toString();
    z.LSBeginnDatum = abgDatumAus(r[6]);
    z.LSSchulEntlassDatum = abgDatumAus(r[7]);
    z.LSBeginnJahrgang = r[8].toString();
    z.LSJahrgang = r[9].toString();
    z.AbgangsBeschreibung = r[10].toString();
    z.BemerkungIntern = r[11].toString();
    return true;
}

// Checks the right first, then updates the single row inside a transaction. Each way out before
// commit() returns false with a text in *fehler, if the caller gave one.
bool TAbgangDetailsDaten::Speichern(const TAbgangZeile &z, bool darf12, QString *fehler)
{
    // Sets the message and yields false, so each refusal below is a single return statement.
    const auto nein = [&](const QString &t) {
        if (fehler)
            *fehler = t;
        return false;
    };
    if (!darf12)
        return nein(QStringLiteral("Sie haben nicht das Recht, die Schulbesuchsdaten zu ändern."));
    // An invalid QDate stands for an empty field and has to reach the database as NULL.
    const auto datum = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    db::Transaction t(m_c);
    if (!t.isActive())
        return nein(m_c.lastErrorText());
    qint64 betroffen = 0;
    // The bound values follow the order of the question marks, with the ID last for the WHERE
    // clause. A new column needs its place in both lists, and in Lesen.
    if (!m_c.execute(QStringLiteral("UPDATE SchuelerAbgaenge SET AbgangsSchulform=?, AbgangsSchulNr=?, "
                                    "AbgangsSchule=?, AbgangsSchuleAnschr=?, LSSGL=?, LSBeginnDatum=?, "
                                    "LSSchulEntlassDatum=?, LSBeginnJahrgang=?, LSJahrgang=?, "
                                    "AbgangsBeschreibung=?, BemerkungIntern=? WHERE ID=?"),
                     {abgTextOderNull(z.AbgangsSchulform), abgTextOderNull(z.AbgangsSchulNr),
                      abgTextOderNull(z.AbgangsSchule), abgTextOderNull(z.AbgangsSchuleAnschr),
                      abgTextOderNull(z.LSSGL), datum(z.LSBeginnDatum), datum(z.LSSchulEntlassDatum),
                      abgTextOderNull(z.LSBeginnJahrgang), abgTextOderNull(z.LSJahrgang),
                      abgTextOderNull(z.AbgangsBeschreibung), abgTextOderNull(z.BemerkungIntern), z.ID},
                     &betroffen))
        return nein(QStringLiteral("Der Eintrag konnte nicht gespeichert werden: ") + m_c.lastErrorText());
    // An UPDATE that hits no row is not an SQL error, so the count is what reveals that the entry
    // was deleted while the dialog was open.
    if (betroffen < 1)
        return nein(QStringLiteral("Der Eintrag ist nicht mehr vorhanden."));
    if (!t.commit())
        return nein(QStringLiteral("Der Eintrag konnte nicht gespeichert werden: ") + m_c.lastErrorText());
    return true;
}

// A failed query and an empty catalogue both return an empty list; only *fehler tells them apart.
QList<TSchulKatalogEintrag> TAbgangDetailsDaten::Schulen(QString *fehler)
{
    QList<TSchulKatalogEintrag> liste;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("select SchulNr, KurzBez, SchulformKrz, Strassenname, HausNr, PLZ, Ort "
                                   "from K_Schule where SchulNr is not null order by SchulNr"),
                    rs)) {
        if (fehler)
            *fehler = m_c.lastErrorText();
        return liste;
    }
    // The braces fill TSchulKatalogEintrag in the order its fields are declared, so the select
    // list has to keep that order too.
    for (const QVariantList &r : rs.rows)
        liste.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                      r[5].toString(), r[6].toString()});
    return liste;
}

// The hook runs before the base class shows anything, so it can still rebuild the items or, by
// returning false, keep the list shut. Without a hook the box opens like a plain QComboBox.
void TOeffnenBox::showPopup()
{
    if (VorOeffnen && !VorOeffnen())
        return;
    QComboBox::showPopup();
}

// The hook runs after the base class has closed the list.
void TOeffnenBox::hidePopup()
{
    QComboBox::hidePopup();
    if (NachSchliessen)
        NachSchliessen();
}

// Builds the widgets, then attaches the hooks that fill each list on opening. No data is read
// here; that is left to Oeffnen.
TForm_ABGangDetails::TForm_ABGangDetails(TAbgangDetailsDaten &daten, bool bearbeitbar, QWidget *parent)
    : QDialog(parent), m_daten(daten), m_bearbeitbar(bearbeitbar)
{
    setObjectName(QStringLiteral("Form_ABGangDetails"));
    setWindowTitle(QStringLiteral("Details zum Abschluss/Abgang"));
    auto *lay = new QVBoxLayout(this);
    // These boxes accept free text, because a stored value need not occur in the catalogue.
    // NoInsert keeps typed text out of the list when Enter is pressed.
    const auto box = [this](const char *name) {
        auto *b = new TOeffnenBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    const auto edit = [this](const char *name, int laenge) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(laenge);
        return e;
    };
    cbSchulform = new QComboBox(this);
    cbSchulform->setObjectName(QStringLiteral("cbSchulform"));
    // The empty first entry means "no school form" and gives zeigen() index 0 to fall back on.
    cbSchulform->addItem(QString(), QString());
    for (const auto &[k, t] : AbgangsSchulformen())
        cbSchulform->addItem(t, k);
    cbSchulNr = box("cbSchulNr");
    cbGliederung = box("cbGliederung");
    cbJgVon = box("cbJgVon");
    cbJgBis = box("cbJgBis");
    cbAbschluss = box("cbAbschluss");
    edtSchule = edit("edtSchule", 100);
    edtAnschrift = edit("edtAnschrift", 100);
    edtBeginn = edit("edtBeginn", 10);
    edtEnde = edit("edtEnde", 10);
    edtBemerkung = edit("edtBemerkung", 30);
    edtBeginn->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    edtEnde->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));

    auto *herkunft = new QGroupBox(QStringLiteral("Abgebende Schule/Herkunft"), this);
    auto *f1 = new QFormLayout(herkunft);
    f1->addRow(QStringLiteral("Schulform"), cbSchulform);
    f1->addRow(QStringLiteral("Schul-Nr."), cbSchulNr);
    f1->addRow(QStringLiteral("Schule"), edtSchule);
    f1->addRow(QStringLiteral("Anschrift"), edtAnschrift);
    f1->addRow(QStringLiteral("Gliederung"), cbGliederung);
    auto *zeitraum = new QHBoxLayout;
    zeitraum->addWidget(edtBeginn);
    zeitraum->addWidget(new QLabel(QStringLiteral("bis"), this));
    zeitraum->addWidget(edtEnde);
    f1->addRow(QStringLiteral("Zeitraum des Schulbesuches"), zeitraum);
    auto *jahrgaenge = new QHBoxLayout;
    jahrgaenge->addWidget(cbJgVon);
    jahrgaenge->addWidget(new QLabel(QStringLiteral("bis"), this));
    jahrgaenge->addWidget(cbJgBis);
    f1->addRow(QStringLiteral("Jahrgang von"), jahrgaenge);
    lay->addWidget(herkunft);
    auto *abschluss = new QGroupBox(QStringLiteral("Angaben zum Abschluss/Abgang"), this);
    auto *f2 = new QFormLayout(abschluss);
    f2->addRow(QStringLiteral("Art des Abschlusses"), cbAbschluss);
    f2->addRow(QStringLiteral("interne Bemerkung/Entlassgrund"), edtBemerkung);
    lay->addWidget(abschluss);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);
    setMinimumWidth(560);

    // Without the right to edit, the input widgets are disabled while the close button stays
    // usable.
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbSchulform, cbSchulNr, cbGliederung, cbJgVon, cbJgBis, cbAbschluss,
                                          edtSchule, edtAnschrift, edtBeginn, edtEnde, edtBemerkung})
        w->setEnabled(bearbeitbar);

    // activated comes from a choice by the user, not from setEditText or setCurrentIndex, so
    // zeigen() can refill the boxes without starting another take-over.
    connect(cbSchulNr, &QComboBox::activated, this, &TForm_ABGangDetails::schulNrGewaehlt);
    // Makes the hook for one of the two year boxes. Both read ZulJahrgaenge under the same filter
    // and differ only in the box that is filled.
    const auto jahrgangOeffnen = [this](TOeffnenBox *b) {
        return [this, b] {
            QString filter, meldung;
            // The form is read from the screen, so a choice that is not yet saved already decides
            // which years are offered.
            if (!JahrgangsFilter(Zeile().AbgangsSchulform, &filter, &meldung)) {
                ui::MessageDialog(meldung, ui::mtWarning, ui::mbOK);
                return false;
            }
            return listeFuellen(b, ZulJahrgaenge, filter, QStringLiteral("schluessel"), {});
        };
    };
    cbJgVon->VorOeffnen = jahrgangOeffnen(cbJgVon);
    cbJgBis->VorOeffnen = jahrgangOeffnen(cbJgBis);
    // The qualifications depend on the school form and on the "bis" year; both are taken from the
    // current input. A refusal shows its message and the list stays shut.
    cbAbschluss->VorOeffnen = [this] {
        const TAbgangZeile z = Zeile();
        QString filter, meldung;
        if (!AbgangsartFilter(z.AbgangsSchulform, z.LSJahrgang, &filter, &meldung)) {
            ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
            return false;
        }
        return listeFuellen(cbAbschluss, Abgangsarten, filter, QStringLiteral("bezeichnung"), {});
    };
    // The callback gets the school form before the dataset is read, so that it can prepare the
    // rows. The empty filter passed on makes listeFuellen leave the filter of the dataset as it
    // finds it.
    cbGliederung->VorOeffnen = [this] {
        if (GliederungenFiltern)
            GliederungenFiltern(Zeile().AbgangsSchulform);
        return listeFuellen(cbGliederung, Gliederungen, QString(), QStringLiteral("schluessel"), {});
    };
    cbSchulNr->VorOeffnen = [this] {
        // clear() also empties the edit line, and the first item added would put its own text
        // there, so the typed text is saved here and put back after the loop.
        const QString text = cbSchulNr->currentText();
        cbSchulNr->clear();
        // The entry shows number and name, while the bare number travels as item data for
        // schulNrGewaehlt.
        for (const TSchulKatalogEintrag &s : m_schulen)
            cbSchulNr->addItem(s.SchulNr + QStringLiteral(" – ") + s.KurzBez, s.SchulNr);
        cbSchulNr->setEditText(text);
        return true;
    };
}

// Rebuilds the list of one box from one column of a dataset. A missing or closed dataset or an
// unknown column gives an empty list, and the result is still true, so the box opens and free text
// remains possible.
bool TForm_ABGangDetails::listeFuellen(TOeffnenBox *box, db::Dataset *tabelle, const QString &filter,
                                       const QString &feld, const QStringList &)
{
    const QString text = box->currentText();
    box->clear();
    if (tabelle && tabelle->isActive()) {
        // The dataset belongs to the caller and may carry a filter of its own, so both its text
        // and its on/off state are kept for the way back.
        const bool warGefiltert = tabelle->isFiltered();
        const QString alterFilter = tabelle->filter();
        if (!filter.isEmpty()) {
            tabelle->setFilter(filter);
            tabelle->setFiltered(true);
        }
        const int i = tabelle->fieldIndex(feld);
        if (i >= 0)
            for (int r = 0; r < tabelle->recordCount(); ++r)
                box->addItem(tabelle->rowValue(r, i).toString());
        // the filter lasts only while the list is built
        if (!filter.isEmpty()) {
            tabelle->setFilter(alterFilter);
            tabelle->setFiltered(warGefiltert);
        }
    }
    // Has to come after the items are added, as for the school number box, or the typed text would
    // be lost.
    box->setEditText(text);
    return true;
}

// To be called before the dialog is shown. If the row cannot be read, the message is shown here
// and the caller gets false.
bool TForm_ABGangDetails::Oeffnen(qint64 id)
{
    QString fehler;
    TAbgangZeile z;
    if (!m_daten.Lesen(id, z, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    m_schulen = m_daten.Schulen();
    // The loaded row is the baseline for Geaendert() and also supplies the ID that Zeile() passes
    // on to the update.
    m_alt = z;
    zeigen(z);
    return true;
}

void TForm_ABGangDetails::zeigen(const TAbgangZeile &z)
{
    int sf = cbSchulform->findData(z.AbgangsSchulform);
    // A stored key outside the fixed list is appended as an entry of its own. Otherwise the box
    // would fall back to the empty entry and the next save would wipe the key. With 14 entries
    // present, the first such key gets index 14.
    if (sf < 0 && !z.AbgangsSchulform.isEmpty()) {
        cbSchulform->addItem(z.AbgangsSchulform, z.AbgangsSchulform);
        sf = cbSchulform->count() - 1;
    }
    cbSchulform->setCurrentIndex(qMax(0, sf));
    cbSchulNr->setEditText(z.AbgangsSchulNr);
    edtSchule->setText(z.AbgangsSchule);
    edtAnschrift->setText(z.AbgangsSchuleAnschr);
    cbGliederung->setEditText(z.LSSGL);
    edtBeginn->setText(abgDatumText(z.LSBeginnDatum));
    edtEnde->setText(abgDatumText(z.LSSchulEntlassDatum));
    cbJgVon->setEditText(z.LSBeginnJahrgang);
    cbJgBis->setEditText(z.LSJahrgang);
    cbAbschluss->setEditText(z.AbgangsBeschreibung);
    edtBemerkung->setText(z.BemerkungIntern);
}

// Reads the screen, replaces the school fields and shows the result, so other input not yet saved
// survives. The number box then holds the bare number instead of "number – name".
void TForm_ABGangDetails::schulNrGewaehlt(int index)
{
    const QString nr = cbSchulNr->itemData(index).toString();
    for (const TSchulKatalogEintrag &s : m_schulen)
        if (s.SchulNr == nr) {
            TAbgangZeile z = Zeile();
            SchulNrUebernehmen(z, s);
            zeigen(z);
            return;
        }
}

// Builds the row from the widgets on top of m_alt, which keeps the ID.
TAbgangZeile TForm_ABGangDetails::Zeile() const
{
    TAbgangZeile z = m_alt;
    z.AbgangsSchulform = cbSchulform->currentData().toString();
    // After a choice the box can hold "123456 – Name"; the part before the separator is the
    // number. Text without the separator is taken whole.
    z.AbgangsSchulNr = cbSchulNr->currentText().section(QStringLiteral(" – "), 0, 0).trimmed();
    z.AbgangsSchule = edtSchule->text();
    z.AbgangsSchuleAnschr = edtAnschrift->text();
    z.LSSGL = cbGliederung->currentText().trimmed();
    z.LSBeginnDatum = util::GermanDate(edtBeginn->text());
    z.LSSchulEntlassDatum = util::GermanDate(edtEnde->text());
    z.LSBeginnJahrgang = cbJgVon->currentText().trimmed();
    z.LSJahrgang = cbJgBis->currentText().trimmed();
    z.AbgangsBeschreibung = cbAbschluss->currentText().trimmed();
    z.BemerkungIntern = edtBemerkung->text();
    return z;
}

// Accepting, rejecting and Escape all end here, so this one place catches unsaved changes.
// Returning without QDialog::done keeps the dialog open with its input intact. Answering no closes
// it and drops the changes.
void TForm_ABGangDetails::done(int r)
{
    if (m_bearbeitbar && Geaendert()) {
        const int antwort =
            ui::MessageDialog(QStringLiteral("Änderungen speichern?"), ui::mtConfirmation, ui::mbYesNo);
        if (antwort == ui::mrYes) {
            // a date that does not exist is named, and nothing is written
            const std::pair<QLineEdit *, const char *> daten[] = {{edtBeginn, "Beginn des Schulbesuches"},
                                                                  {edtEnde, "Ende des Schulbesuches"}};
            // Zeile() turns an unreadable date into an invalid one, which would be stored as NULL
            // like an empty field. The text itself is therefore checked first: empty is allowed,
            // "31.02.2020" is refused.
            for (const auto &[e, name] : daten)
                if (!e->text().trimmed().isEmpty() && !util::GermanDate(e->text()).isValid()) {
                    ui::MessageDialog(QStringLiteral("%1: \"%2\" ist kein gültiges Datum.")
                                          .arg(QString::fromLatin1(name), e->text().trimmed()),
                                      ui::mtError, ui::mbOK);
                    return;
                }
            QString fehler;
            // The flag given to the constructor serves as right 12 here.
            if (!m_daten.Speichern(Zeile(), m_bearbeitbar, &fehler)) {
                ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
                return;
            }
            m_gespeichert = true;
            // The stored state becomes the new baseline, so Geaendert() no longer reports a
            // difference.
            m_alt = Zeile();
        }
    }
    QDialog::done(r);
}
