/*
 * Turns typed criteria into SQL text plus named bound values, runs the statement and lets the user
 * pick one student from the result. The free functions at the top build the statements and know
 * nothing of widgets; the dialog below owns the three pages, the patterns and the result rows. An
 * edit updates a stored pattern and the button states, and may then start a search; the search
 * goes through Suchen to zeigen, which fills the active page's grid and, in step with it,
 * m_zeilen. Uebernehmen copies the current entry of m_zeilen into the public result fields and
 * closes the dialog, so callers read those fields after acceptance.
 */
#include "selection/schuelersuche.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/germanformat.h"
#include "core/util/registry.h"
#include "ui/datumfeld.h"

namespace selection {

std::optional<QString> SuchMuster(const QString &text, bool unterstrichRegel)
{
    // Empty and nullopt mean different things to musterAendern: an empty pattern overwrites the
    // stored one and so drops the criterion, while nullopt leaves the stored one alone.
    if (text.isEmpty())
        return QString();
    if (text == QStringLiteral("*") || (unterstrichRegel && text == QStringLiteral("_")))
        return std::nullopt;
    // No wildcard is appended here, so "_mann" becomes "%mann" and finds names that end in "mann".
    // The lone "_" has to be caught before this step, otherwise it would turn into a bare "%".
    if (unterstrichRegel && text.startsWith(u'_'))
        return u'%' + text.mid(1);
    // "M*er" becomes "M%er%". A text that already ends in a wildcard gets no second one, so "Me*"
    // and "Me" both give "Me%".
    QString m = text;
    m.replace(u'*', u'%');
    if (!m.endsWith(u'%'))
        m += u'%';
    return m;
}

namespace {

// "!" is the escape character: a typed "!" stands for itself, "%" and "_" stay wildcards.
QString likeWert(const QString &muster, bool klein)
{
    // The value is lowered here and the column by spalte; both must be given the same flag, or a
    // lowered pattern would be compared with a mixed-case column. Doubling the escape character
    // turns "A!b" into "A!!b", which the ESCAPE '!' clause reads as one literal "!".
    QString m = klein ? muster.toLower() : muster;
    m.replace(u'!', QStringLiteral("!!"));
    return m;
}

// Collects the values of one statement while its text is being assembled. Use a fresh object per
// statement, because the placeholder counter starts at zero with the object.
class Anweisung
{
public:
    TSuchAnweisung a;
    // Stores the value under the next free name and returns the placeholder for the SQL text: the
    // first call stores "su1" and returns ":su1". As names are never reused within an object and
    // binding goes by name, the calls need not follow the order of the placeholders in the text.
    QString p(const QVariant &wert)
    {
        const QString n = QStringLiteral("su%1").arg(++m_n);
        a.werte.insert(n, wert);
        return u':' + n;
    }

private:
    int m_n = 0;
};

QString spalte(const QString &s, bool klein)
{
    return klein ? QStringLiteral("Lower( %1 )").arg(s) : s;
}

// Appends to a statement that already has a where clause and names the student table S, as the
// guardian and telephone searches do. The student search has its own form of these filters. With
// AuchGeloeschte set no condition on Geloescht is added at all.
void schuelerOptionen(Anweisung &b, QString &sql, const TSuchOptionen &o)
{
    if (!o.AuchGeloeschte)
        sql += QStringLiteral(" and S.Geloescht=%1").arg(b.p(QStringLiteral("-")));
    if (o.NurAktive)
        sql += QStringLiteral(" and S.Status=2");
}

} // namespace

TSuchAnweisung SchuelerSuchSQL(const QString &nn, const QString &vn, const QString &sn, const QDate &gd,
                               const QString &id, const TSuchOptionen &o)
{
    Anweisung b;
    QStringList teile;
    const bool klein = o.GrossKleinIgnorieren;
    // Adds one pattern condition, or nothing when the pattern is empty. With case ignored, "Me%"
    // for the name gives "Lower( Schueler.Name ) LIKE :su1 ESCAPE '!'" with su1 bound to "me%".
    auto like = [&](const char *s, const QString &muster) {
        if (!muster.isEmpty())
            teile << QStringLiteral("%1 LIKE %2 ESCAPE '!'")
                         .arg(spalte(QString::fromLatin1(s), klein), b.p(likeWert(muster, klein)));
    };
    like("Schueler.Name", nn);
    like("Schueler.Vorname", vn);
    like("Schueler.Strassenname", sn);
    if (gd.isValid())
        teile << QStringLiteral("Schueler.Geburtsdatum=") + b.p(gd);
    if (!id.isEmpty()) {
        // Digits too many for a qint64, such as a 20-digit input, make the conversion fail. Then
        // -1 is bound, so the ID condition stays in the statement instead of vanishing and
        // widening the result.
        bool zahl = false;
        const qint64 n = id.toLongLong(&zahl);
        teile << QStringLiteral("Schueler.ID=") + b.p(zahl ? QVariant(n) : QVariant(-1));
    }
    // Without a criterion the statement stays empty, which zeigen treats as nothing to search;
    // this keeps an empty form from listing the whole table. The check comes before the deleted
    // and status filters because those alone do not count as criteria.
    if (teile.isEmpty())
        return {};
    // With deleted students included, both marks are listed explicitly, so a row whose Geloescht
    // is null is still left out.
    const QString geloescht =
        o.AuchGeloeschte
            ? QStringLiteral("Geloescht in (%1,%2)").arg(b.p(QStringLiteral("-")), b.p(QStringLiteral("+")))
            : QStringLiteral("Geloescht=%1 ").arg(b.p(QStringLiteral("-")));
    // The criteria took their placeholders first, so with a name alone the text starts with
    // "Geloescht=:su2" and goes on with ":su1". The column names selected here are looked up again
    // by name in zeigen; renaming one has to be done in both places.
    b.a.sql = QStringLiteral(
                  "select Schueler.ID, Schueler.SrcID, Schueler.Name, Schueler.Vorname, Schueler.Status, "
                  "Schueler.Gesperrt, Schueler.Geloescht,Schueler.Strassenname, Schueler.HausNr, "
                  "Schueler.Geburtsdatum, Schueler.Schuljahresabschnitts_ID FROM Schueler where %1 and %2 "
                  "and %3 ORDER BY Schueler.Name,Schueler.Vorname")
                  .arg(geloescht, teile.join(QStringLiteral(" and ")),
                       o.NurAktive ? QStringLiteral("Status=2") : QStringLiteral("Status is not null"));
    return b.a;
}

TSuchAnweisung ErzieherSuchSQL(const QString &name, const QString &vorname, const TSuchOptionen &o)
{
    if (name.isEmpty() && vorname.isEmpty())
        return {};
    Anweisung b;
    const bool klein = o.GrossKleinIgnorieren;
    // The condition S.ID>0 gives the where clause a first term, so that each later part can simply
    // start with " and ".
    QString sql =
        QStringLiteral("select S.ID, S.Name, S.Vorname, S.Status, S.Gesperrt, S.Geloescht, S.Strassenname, "
                       "S.HausNr, S.Geburtsdatum, S.Schuljahresabschnitts_ID from Schueler S where S.ID>0");
    schuelerOptionen(b, sql, o);
    // The subquery tests for a matching guardian row instead of joining it, so a student with
    // several matching rows appears once. Its bracket stays open until the order by part is
    // appended.
    sql +=
        QStringLiteral(" and exists (select E.Schueler_ID from SchuelerErzAdr E where E.Schueler_ID=S.ID ");
    // Matches one typed text against two columns of the same guardian row. "Mei" is bound as
    // "mei%" when case is ignored, a prefix search. SuchMuster is not used here, so a typed "*" is
    // not turned into a wildcard. Name and first name are tested independently: one may match in
    // the first column of its pair and the other in the second.
    auto paar = [&](const char *a, const char *z, const QString &text) {
        if (text.isEmpty())
            return;
        const QString w = likeWert(text + u'%', klein);
        sql += QStringLiteral(" and ((%1 like %2 ESCAPE '!') or (%3 like %4 ESCAPE '!'))")
                   .arg(spalte(QString::fromLatin1(a), klein), b.p(w), spalte(QString::fromLatin1(z), klein),
                        b.p(w));
    };
    paar("E.Name1", "E.Name2", name);
    paar("E.Vorname1", "E.Vorname2", vorname);
    sql += QStringLiteral(") order by S.Name,S.Vorname");
    b.a.sql = sql;
    return b.a;
}

TSuchAnweisung TelefonSuchSQL(const QString &nummer, const TSuchOptionen &o)
{
    // Blanks around the number are cut off first, so an input of blanks alone counts as empty, in
    // line with the button state set in freigeben.
    const QString n = nummer.trimmed();
    if (n.isEmpty())
        return {};
    Anweisung b;
    QString sql =
        QStringLiteral("select S.ID, S.Name, S.Vorname, S.Status, S.Gesperrt, S.Geloescht, S.Telefon, S.Fax, "
                       "S.Strassenname, S.HausNr, S.Geburtsdatum, S.Schuljahresabschnitts_ID  from Schueler "
                       "S where S.ID>0");
    schuelerOptionen(b, sql, o);
    // The number may stand anywhere in the stored one: "123" is bound as "%123%". Case is left as
    // typed, since the columns are not wrapped in Lower here.
    const QString w = likeWert(u'%' + n + u'%', false);
    sql += QStringLiteral(
               " and ((S.Telefon like %1 ESCAPE '!') or (S.Fax like %2 ESCAPE '!') or exists( select "
               "T.Schueler_ID from SchuelerTelefone T where T.Schueler_ID=S.ID and T.Telefonnummer like %3 "
               "ESCAPE '!'))  order by S.Name,S.Vorname")
               .arg(b.p(w), b.p(w), b.p(w));
    b.a.sql = sql;
    return b.a;
}

QString TelNrText(const QStringList &nummern, const QString &suchtext)
{
    QStringList out;
    // This is a plain substring test, so wildcard characters count literally here, unlike in the
    // statement. Empty entries, such as a missing fax number, are dropped so that the joined text
    // has no stray commas.
    for (const QString &n : nummern)
        if (!n.isEmpty() && n.contains(suchtext.trimmed(), Qt::CaseInsensitive))
            out << n;
    return out.join(QStringLiteral(", "));
}

} // namespace selection

using namespace selection;

namespace {

// The order must match the cell list built in zeigen, as cells are placed by position. The last
// heading is replaced on the telephone page.
const QStringList kSpalten{QStringLiteral("Name"),     QStringLiteral("Vorname"),
                           QStringLiteral("Jahrgang"), QStringLiteral("Klasse"),
                           QStringLiteral("Status"),   QStringLiteral("Geburtsdatum"),
                           QStringLiteral("Straße"),   QStringLiteral("Gesperrt"),
                           QStringLiteral("Gelöscht"), QStringLiteral("ID-Nr.")};

} // namespace

TFrm_SchuelerSuchen::TFrm_SchuelerSuchen(db::Connection &connection, db::Dataset *statusKatalog,
                                         QWidget *parent)
    : QDialog(parent), m_con(connection), m_status(statusKatalog)
{
    setObjectName(QStringLiteral("TFrm_SchuelerSuchen"));
    setWindowTitle(QStringLiteral("Schüler suchen"));
    // The widgets must exist before the stored settings can be put into them.
    aufbauen();
    FResetting = true;
    // The option boxes react to clicked, which setChecked does not emit, so loading the settings
    // starts no search.
    chbxNurAktive->setChecked(util::RegReadCurrentString(QStringLiteral("NurAktiveSuchen")) ==
                              QStringLiteral("+"));
    // The stored value has the opposite sense of the box: "-" means no automatic search and checks
    // it; anything else leaves it unchecked.
    chbxErstBeiEnter->setChecked(util::RegReadCurrentString(QStringLiteral("AutomatischSuchen")) ==
                                 QStringLiteral("-"));
    FResetting = false;
    pcSuche->setCurrentIndex(0);
    edName->setFocus();
    freigeben();
}

TFrm_SchuelerSuchen::~TFrm_SchuelerSuchen() = default;

void TFrm_SchuelerSuchen::aufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    auto *optionen = new QHBoxLayout;
    auto box = [&](QCheckBox *&c, const char *name, const QString &text, bool an) {
        c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(an);
        optionen->addWidget(c);
    };
    box(chbxNurAktive, "chbxNurAktive", QStringLiteral("Nur aktive Schüler suchen"), false);
    box(chbxGeloeschte, "chbxGeloeschte", QStringLiteral("Auch gelöschte Schüler zeigen"), false);
    box(chbxGrossKlein, "chbxGrossKlein", QStringLiteral("Groß-Kleinschreibung ignorieren"), true);
    box(chbxErstBeiEnter, "chbxErstBeiEnter",
        QStringLiteral("Suche erst bei Drücken der Eingabetaste ausführen"), false);
    optionen->addStretch();
    haupt->addLayout(optionen);
    // Changing an option repeats the search at once, even when searching is set to wait for Enter.
    // If the page has no criteria, the grid is merely emptied.
    for (QCheckBox *c : {chbxNurAktive, chbxGeloeschte, chbxGrossKlein})
        connect(c, &QCheckBox::clicked, this, [this] { Suchen(); });

    pcSuche = new QTabWidget(this);
    haupt->addWidget(pcSuche, 1);
    const QString titel[3] = {QStringLiteral("Nach Schülernamen suchen"),
                              QStringLiteral("Nach Erziehernamen suchen"),
                              QStringLiteral("Nach Telefonnummer suchen")};
    for (int s = 0; s < 3; ++s) {
        auto *seite = new QWidget(pcSuche);
        auto *l = new QVBoxLayout(seite);
        auto *form = new QFormLayout;
        auto feld = [&](QLineEdit *&e, const char *name, const QString &text) {
            e = new QLineEdit(seite);
            e->setObjectName(QString::fromLatin1(name));
            form->addRow(text, e);
        };
        if (s == 0) {
            feld(edName, "edName", QStringLiteral("Name"));
            feld(edVorname, "edVorname", QStringLiteral("Vorname"));
            feld(edStrasse, "edStrasse", QStringLiteral("Straße"));
            dtGeburtsdatum = new TDatumFeld(seite);
            dtGeburtsdatum->setObjectName(QStringLiteral("dtGeburtsdatum"));
            form->addRow(QStringLiteral("Geburtsdatum"), dtGeburtsdatum);
            feld(edID, "edID", QStringLiteral("Schüler-ID"));
            edID->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edID));
        } else if (s == 1) {
            feld(edErzName, "edErzName", QStringLiteral("Name"));
            feld(edErzVorname, "edErzVorname", QStringLiteral("Vorname"));
        } else {
            feld(edTelefon, "edTelefon", QStringLiteral("Telefonnummer"));
        }
        l->addLayout(form);
        auto *knoepfe = new QHBoxLayout;
        btnZuruecksetzen[s] = new QPushButton(QStringLiteral("Kriterien zurücksetzen"), seite);
        btnSuchen[s] = new QPushButton(QStringLiteral("Suche ausführen"), seite);
        knoepfe->addWidget(btnZuruecksetzen[s]);
        knoepfe->addWidget(btnSuchen[s]);
        knoepfe->addStretch();
        l->addLayout(knoepfe);
        grd[s] = new QTableWidget(0, kSpalten.size(), seite);
        QStringList kopf = kSpalten;
        if (s == 2)
            kopf.last() = QStringLiteral("Telefon-Nummern");
        grd[s]->setHorizontalHeaderLabels(kopf);
        grd[s]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grd[s]->setSelectionBehavior(QAbstractItemView::SelectRows);
        grd[s]->setSelectionMode(QAbstractItemView::SingleSelection);
        grd[s]->verticalHeader()->hide();
        // A table gets its mouse presses through the viewport and its keys through the table
        // itself, so eventFilter has to watch both.
        grd[s]->viewport()->installEventFilter(this);
        grd[s]->installEventFilter(this);
        connect(grd[s], &QTableWidget::cellDoubleClicked, this, [this] { Uebernehmen(); });
        l->addWidget(grd[s], 1);
        connect(btnSuchen[s], &QPushButton::clicked, this, [this] { Suchen(); });
        // The page number is captured by value because the loop variable is gone by the time the
        // button is pressed.
        connect(btnZuruecksetzen[s], &QPushButton::clicked, this, [this, s] { zuruecksetzen(s); });
        pcSuche->addTab(seite, titel[s]);
    }
    auto *fuss = new QHBoxLayout;
    fuss->addWidget(
        new QLabel(QStringLiteral("Gesuchten Datensatz mit \"OK\" oder Doppelklick übernehmen"), this));
    fuss->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    fuss->addWidget(btnOK);
    fuss->addWidget(btnAbbrechen);
    haupt->addLayout(fuss);
    connect(btnOK, &QPushButton::clicked, this, [this] { Uebernehmen(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // The buttons are updated first because the enabled state of the search button then serves as
    // the test for whether the page has a criterion. The slots below keep their own copies of this
    // lambda.
    auto automatisch = [this](int seite) {
        freigeben();
        if (!FResetting && !chbxErstBeiEnter->isChecked() && btnSuchen[seite]->isEnabled())
            Suchen();
    };
    // The pattern has to be updated before automatisch runs, since both the button state and the
    // statement are based on FNN, not on the text of the field.
    connect(edName, &QLineEdit::textChanged, this, [this, automatisch] {
        if (!FResetting) {
            musterAendern(edName, FNN, true);
            automatisch(0);
        }
    });
    connect(edVorname, &QLineEdit::textChanged, this, [this, automatisch] {
        if (!FResetting) {
            musterAendern(edVorname, FVN, true);
            automatisch(0);
        }
    });
    // The underscore rule is off for the street, so a leading "_" stays in the pattern and matches
    // exactly one character there.
    connect(edStrasse, &QLineEdit::textChanged, this, [this, automatisch] {
        if (!FResetting) {
            musterAendern(edStrasse, FSN, false);
            automatisch(0);
        }
    });
    connect(dtGeburtsdatum, &TDatumFeld::dateChanged, this, [automatisch] { automatisch(0); });
    // The ID searches on Enter or the button only.
    connect(edID, &QLineEdit::textChanged, this, [this] { freigeben(); });
    // This field is not among those watched by eventFilter, so its own returnPressed signal starts
    // the search.
    connect(edID, &QLineEdit::returnPressed, this, [this] {
        if (!edID->text().isEmpty())
            Suchen();
    });
    for (QLineEdit *e : {edErzName, edErzVorname})
        connect(e, &QLineEdit::textChanged, this, [this, automatisch] { automatisch(1); });
    // A changed number empties the old result, as its last column was built for the previous text.
    // The new search waits for Enter or the button.
    connect(edTelefon, &QLineEdit::textChanged, this, [this] {
        freigeben();
        zeigen(2, {});
    });
    // With searching on Enter, Enter in a field runs the page's search.
    for (QLineEdit *e : {edName, edVorname, edStrasse, edErzName, edErzVorname, edTelefon})
        e->installEventFilter(this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them. This has to come after the last button has been created.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Connected only after the pages are in place: adding the first tab already emits
    // currentChanged, and freigeben would then meet buttons that do not exist yet.
    connect(pcSuche, &QTabWidget::currentChanged, this, [this](int s) {
        (s == 0 ? edName : s == 1 ? edErzName : edTelefon)->setFocus();
        freigeben();
    });
}

// After "Me" the pattern is "Me%"; if the text is then replaced by "*", SuchMuster returns nullopt
// and "Me%" stays in force.
void TFrm_SchuelerSuchen::musterAendern(QLineEdit *feld, QString &muster, bool unterstrichRegel)
{
    if (const std::optional<QString> m = SuchMuster(feld->text(), unterstrichRegel))
        muster = *m;
}

TSuchOptionen TFrm_SchuelerSuchen::optionen() const
{
    // The values are assigned by position, so their order must follow the members of
    // TSuchOptionen.
    return {chbxNurAktive->isChecked(), chbxGeloeschte->isChecked(), chbxGrossKlein->isChecked()};
}

// Derives the button states from the criteria and the stored rows. Call it after changing FNN,
// FVN, FSN or m_zeilen, as nothing else refreshes them.
void TFrm_SchuelerSuchen::freigeben()
{
    const QDate gd = geburtsdatum();
    btnSuchen[0]->setEnabled(!FNN.isEmpty() || !FVN.isEmpty() || !FSN.isEmpty() || gd.isValid() ||
                             !edID->text().isEmpty());
    btnSuchen[1]->setEnabled(!edErzName->text().isEmpty() || !edErzVorname->text().isEmpty());
    btnSuchen[2]->setEnabled(!edTelefon->text().trimmed().isEmpty());
    const int s = pcSuche->currentIndex();
    btnOK->setEnabled(s >= 0 && !m_zeilen[s].isEmpty());
}

// An incomplete entry gives an invalid date, which freigeben and SchuelerSuchSQL both treat as no
// criterion. "01.02.2010" has the required ten characters, "01.02.10" has eight.
QDate TFrm_SchuelerSuchen::geburtsdatum() const
{
    // only a whole date with its four-digit year searches
    return dtGeburtsdatum->text().trimmed().size() == 10 ? dtGeburtsdatum->date() : QDate();
}

// Does not look at the button states: without criteria the builder returns an empty statement, and
// zeigen clears the grid and returns -1.
int TFrm_SchuelerSuchen::Suchen()
{
    const int s = pcSuche->currentIndex();
    const TSuchOptionen o = optionen();
    if (s == 0) {
        const QDate gd = geburtsdatum();
        return zeigen(0, SchuelerSuchSQL(FNN, FVN, FSN, gd, edID->text(), o));
    }
    if (s == 1)
        return zeigen(1, ErzieherSuchSQL(edErzName->text(), edErzVorname->text(), o));
    return zeigen(2, TelefonSuchSQL(edTelefon->text(), o), edTelefon->text());
}

// Shows the result of a statement on a page; an empty statement just clears it. Returns -1 if
// nothing was run or the query failed, and 0 if it ran without a hit. The old grid rows and
// m_zeilen are emptied together before either outcome, so a failed search leaves no stale student
// to pick.
int TFrm_SchuelerSuchen::zeigen(int seite, const TSuchAnweisung &a, const QString &telSuche)
{
    QTableWidget *g = grd[seite];
    g->setRowCount(0);
    m_zeilen[seite].clear();
    if (a.sql.isEmpty()) {
        freigeben();
        return -1;
    }
    db::ResultSet rs;
    if (!m_con.select(a.sql, rs, a.werte)) {
        freigeben();
        return -1;
    }
    // The section's grade level and class per row: two statements prepared once.
    auto jg = m_con.prepare(QStringLiteral("select J.InternKrz from EigeneSchule_Jahrgaenge J, "
                                           "SchuelerLernabschnittsdaten A where A.Schueler_ID=:SID and "
                                           "A.Schuljahresabschnitts_ID=:SJA and J.ID=A.Jahrgang_ID"));
    auto kl =
        m_con.prepare(QStringLiteral("select K.Klasse from Klassen K, SchuelerLernabschnittsdaten A where "
                                     "A.Schueler_ID=:SID and A.Schuljahresabschnitts_ID=:SJA and "
                                     "K.ID=A.Klassen_ID"));
    auto tel = seite == 2 ? m_con.prepare(QStringLiteral("select Telefonnummer from SchuelerTelefone where "
                                                         "Schueler_ID=:SID"))
                          : nullptr;
    // Runs a prepared lookup for one student and returns the first column of the first row. A
    // statement that could not be prepared, a failed execution or no row gives an empty cell, not
    // an aborted listing.
    auto wert = [](db::Statement *st, const QVariant &sid, const QVariant &sja) {
        if (!st)
            return QString();
        st->bind(QStringLiteral("SID"), sid);
        if (!sja.isNull())
            st->bind(QStringLiteral("SJA"), sja);
        if (!st->exec() || !st->next())
            return QString();
        return st->value(0).toString();
    };
    // Translates a status code through the catalogue. Without a catalogue, without its two columns
    // or without a matching key, the code itself is shown. Blanks around the catalogue key are
    // ignored.
    auto statusText = [this](const QVariant &status) {
        if (!m_status)
            return status.toString();
        const int k = m_status->fieldIndex(QStringLiteral("schluessel")),
                  t = m_status->fieldIndex(QStringLiteral("text"));
        for (int r = 0; k >= 0 && t >= 0 && r < m_status->recordCount(); ++r)
            if (m_status->rowValue(r, k).toString().trimmed() == status.toString())
                return m_status->rowValue(r, t).toString();
        return status.toString();
    };
    // Telefon and Fax are selected by the telephone statement alone, so their indexes may be used
    // only on page 2.
    const int cID = rs.indexOf(QStringLiteral("ID")), cName = rs.indexOf(QStringLiteral("Name")),
              cVorname = rs.indexOf(QStringLiteral("Vorname")),
              cStatus = rs.indexOf(QStringLiteral("Status")),
              cGesperrt = rs.indexOf(QStringLiteral("Gesperrt")),
              cGeloescht = rs.indexOf(QStringLiteral("Geloescht")),
              cStrasse = rs.indexOf(QStringLiteral("Strassenname")),
              cNr = rs.indexOf(QStringLiteral("HausNr")), cGeb = rs.indexOf(QStringLiteral("Geburtsdatum")),
              cSJA = rs.indexOf(QStringLiteral("Schuljahresabschnitts_ID")),
              cTel = rs.indexOf(QStringLiteral("Telefon")), cFax = rs.indexOf(QStringLiteral("Fax"));
    g->setRowCount(int(rs.rows.size()));
    for (int r = 0; r < int(rs.rows.size()); ++r) {
        const auto &z = rs.rows[r];
        const QVariant id = z.value(cID), sja = z.value(cSJA);
        QString letzte = id.toString();
        // The last column holds the ID on the first two pages and the matching numbers on the
        // telephone page. There the student's own two numbers come first, followed by those from
        // SchuelerTelefone; a search for "123" keeps just the ones containing it.
        if (seite == 2) {
            QStringList nummern{z.value(cTel).toString(), z.value(cFax).toString()};
            if (tel) {
                tel->bind(QStringLiteral("SID"), id);
                if (tel->exec())
                    while (tel->next())
                        nummern << tel->value(0).toString();
            }
            letzte = TelNrText(nummern, telSuche);
        }
        // The order is that of kSpalten. Street and house number are joined with a blank, and
        // trimming removes it again when either part is missing.
        const QStringList zellen{
            z.value(cName).toString(),
            z.value(cVorname).toString(),
            wert(jg.get(), id, sja),
            wert(kl.get(), id, sja),
            statusText(z.value(cStatus)),
            util::GermanDateText(z.value(cGeb).toDate()),
            (z.value(cStrasse).toString() + u' ' + z.value(cNr).toString()).trimmed(),
            z.value(cGesperrt).toString() == QStringLiteral("+") ? QStringLiteral("✓") : QString(),
            z.value(cGeloescht).toString() == QStringLiteral("+") ? QStringLiteral("✓") : QString(),
            letzte};
        for (int c = 0; c < zellen.size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(zellen.at(c)));
        // Entry r belongs to grid row r, and Uebernehmen depends on that. Sorting or removing grid
        // rows without doing the same here would hand back the wrong student.
        m_zeilen[seite].append({id.toInt(), z.value(cStatus).toInt(), z.value(cGeloescht).toString()});
    }
    // Selecting the first row lets OK or Enter take it straight away. The focus moves to the grid
    // only in Enter mode; with searching while typing it would pull the cursor out of the field
    // after the first letter.
    if (!rs.rows.empty()) {
        g->setCurrentCell(0, 0);
        if (chbxErstBeiEnter->isChecked())
            g->setFocus();
    }
    freigeben();
    return int(rs.rows.size());
}

bool TFrm_SchuelerSuchen::Uebernehmen()
{
    const int s = pcSuche->currentIndex();
    const int r = grd[s]->currentRow();
    // An empty grid has current row -1; the dialog then stays open and the result fields keep
    // their values.
    if (r < 0 || r >= m_zeilen[s].size())
        return false;
    // The results are copied before accept, because accept ends the dialog and the caller may read
    // them right after.
    fSchueler_ID = m_zeilen[s][r].ID;
    FStatus = m_zeilen[s][r].Status;
    FGeloescht = m_zeilen[s][r].Geloescht;
    accept();
    return true;
}

void TFrm_SchuelerSuchen::zuruecksetzen(int seite)
{
    // While the flag is set, the text slots skip both the pattern update and the search, so
    // clearing several fields does not start a query for each.
    FResetting = true;
    if (seite == 0) {
        for (QLineEdit *e : {edName, edVorname, edStrasse, edID})
            e->clear();
        dtGeburtsdatum->clear();
        // The patterns are cleared by hand because the slots that normally do it are switched off
        // here. Otherwise the empty fields would still search with the old patterns.
        FNN.clear();
        FVN.clear();
        FSN.clear();
    } else if (seite == 1) {
        edErzName->clear();
        edErzVorname->clear();
    } else {
        edTelefon->clear();
    }
    FResetting = false;
    zeigen(seite, {});
}

bool TFrm_SchuelerSuchen::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed while the pages are still being built, so events may arrive before
    // the current page and its grid exist; those go to the base class.
    const int s = pcSuche ? pcSuche->currentIndex() : -1;
    if (s < 0 || s > 2 || !grd[s])
        return QDialog::eventFilter(watched, event);
    const bool imGrid = watched == grd[s] || watched == grd[s]->viewport();
    if (imGrid && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // The press arrives in viewport coordinates, which is what indexAt expects. A click on a
        // cell makes its row current first; a click on the free area takes the row that is already
        // current.
        const QModelIndex i = grd[s]->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (i.isValid())
            grd[s]->setCurrentCell(i.row(), i.column());
        Uebernehmen();
        return true;
    }
    if (imGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad. Returning true uses
        // the key up, so it reaches neither the table nor the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Uebernehmen();
            return true;
        }
    }
    // Enter searches here whether or not chbxErstBeiEnter is checked. As the key is used up, these
    // fields do not emit returnPressed.
    if (qobject_cast<QLineEdit *>(watched) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Suchen();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Must mirror the constructor: the second value is written inverted, so a checked box is stored as
// "-". The other two options are not stored and start with their defaults.
void TFrm_SchuelerSuchen::WerteSpeichern()
{
    util::RegWriteCurrentString(QStringLiteral("NurAktiveSuchen"),
                                chbxNurAktive->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    util::RegWriteCurrentString(QStringLiteral("AutomatischSuchen"),
                                chbxErstBeiEnter->isChecked() ? QStringLiteral("-") : QStringLiteral("+"));
}

// Accepting and rejecting both end in done, so the settings are kept after a cancelled search as
// well.
void TFrm_SchuelerSuchen::done(int r)
{
    WerteSpeichern();
    QDialog::done(r);
}
