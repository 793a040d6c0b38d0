// What an office types into the card, through the real widgets of the signed-in main window on
// SQLite and MariaDB: every date and every length-limited text field of the student's own record
// and the date column of the remarks, each case read back from the database.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"

using namespace sessiontest;

namespace {

class KarteiEingaben : public ::testing::TestWithParam<ovrak::SchemaKind>
{
protected:
    void SetUp() override
    {
        QString error;
        bool skipped = false;
        ovrak::DemoOptions options;
        options.students = 20;
        if (!demo.aufbauen(options, &error, &skipped, GetParam())) {
            if (skipped)
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
            FAIL() << error.toStdString();
        }
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // a remark of a kind of the demo for every student, for the remarks grid
        const QVariant art = c.scalar(QStringLiteral("select min(VermerkArt_ID) from SchuelerVermerke"));
        ASSERT_GT(art.toInt(), 0);
        ASSERT_TRUE(
            c.execute(QStringLiteral("insert into SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, "
                                     "Bemerkung) select 900000 + ID, ID, ?, '2020-05-05 00:00:00', "
                                     "'Elterngespräch' from Schueler"),
                      {art}))
            << c.lastErrorText().toStdString();
        sitzung = std::make_unique<DemoAnmeldung>(demo, QSize(1366, 768));
        sitzung->meldungAntwort = [this](const QString &text) {
            // the card's questions (guardians' address, telephone list) are not what is tested
            if (text.endsWith(u'?')) {
                fragen << text;
                return int(ui::mrNo);
            }
            meldungen << text;
            return int(ui::mrOk);
        };
        ASSERT_TRUE(sitzung->starten()) << sitzung->meldungen.join(u'|').toStdString();
        kartei = sitzung->fenster().findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(kartei);
        meldungen.clear();
    }
    void TearDown() override { sitzung.reset(); }

    qint64 schuelerID() { return DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt(); }
    QString gespeichert(const QString &tabelle, const QString &feld, qint64 id)
    {
        // the stored text, read past the column's type; the names come from the card's own fields
        const QString sql = GetParam() == ovrak::SchemaKind::MariaDB
                                ? QStringLiteral("select cast(%1 as char) from %2 where ID=?")
                                : QStringLiteral("select cast(%1 as text) from %2 where ID=?");
        return c.scalar(sql.arg(feld, tabelle), {id}).toString();
    }
    // The card's page that holds the widget, made current (as the user would open it).
    void seiteZeigen(QWidget *w)
    {
        for (int i = 0; i < kartei->count(); ++i)
            if (kartei->widget(i)->isAncestorOf(w))
                kartei->setCurrentIndex(i);
        QApplication::processEvents();
    }
    void tippen(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void uebernehmen()
    {
        QAction *apply = nullptr;
        for (QAction *a : sitzung->fenster().findChildren<QAction *>())
            if (a->objectName() == QLatin1String("Act_SchuelerEd_APply"))
                apply = a;
        ASSERT_TRUE(apply);
        apply->trigger();
        QApplication::processEvents();
    }

    DemoSitzung demo;
    db::Connection c;
    std::unique_ptr<DemoAnmeldung> sitzung;
    QTabWidget *kartei = nullptr;
    QStringList meldungen, fragen;
};

struct Eingabe
{
    QLineEdit *edit;
    db::Field *feld;
};

// Every edit of the card bound to a date or a sized text of the student's own row.
QList<Eingabe> eingaben(QWidget &fenster)
{
    QList<Eingabe> out;
    for (TFeldBinder *b : fenster.findChildren<TFeldBinder *>()) {
        if (!b->quelle() || b->quelle()->dataset() != DM1->qrySchueler)
            continue;
        for (const QString &name : b->felder()) {
            auto *e = qobject_cast<QLineEdit *>(b->control(name));
            db::Field *f = DM1->qrySchueler->findField(name);
            if (!e || e->isReadOnly() || !f || !f->isDataField())
                continue;
            const bool datum =
                f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime;
            if (datum || (f->dataType() == db::FieldType::String && f->size() > 0))
                out.append({e, f});
        }
    }
    return out;
}

TEST_P(KarteiEingaben, DatesAndLengthsOfTheStudentsFields)
{
    const QList<Eingabe> felder = eingaben(sitzung->fenster());
    const qint64 id = schuelerID();
    ASSERT_GT(id, 0);
    int daten = 0, texte = 0;
    for (const Eingabe &e : felder) {
        const QString feld = e.feld->fieldName();
        SCOPED_TRACE(feld.toStdString());
        seiteZeigen(e.edit);
        const bool datum = e.feld->dataType() != db::FieldType::String;
        struct Fall
        {
            QString getippt;
            QString gespeichert; // null: refused, the value before stays
            QString meldung;     // the start of the message when refused
        };
        QList<Fall> faelle;
        if (datum) {
            ++daten;
            const QString mitternacht =
                e.feld->dataType() == db::FieldType::DateTime ? QStringLiteral(" 00:00:00") : QString();
            faelle = {{QStringLiteral("01.10.26"), QStringLiteral("2026-10-01") + mitternacht, {}},
                      {QStringLiteral("1.10.2026"), QStringLiteral("2026-10-01") + mitternacht, {}},
                      {QStringLiteral("31.02.2026"), QString(),
                       e.feld->displayLabel() + QStringLiteral(": „31.02.2026“")},
                      {QString(), QStringLiteral(""), {}}};
        } else {
            ++texte;
            const QString lang(e.feld->size() + 5, u'x');
            EXPECT_EQ(e.edit->maxLength(), e.feld->size());
            faelle = {{lang, lang.left(e.feld->size()), {}}};
            if (!e.feld->isRequired())
                faelle.append({QString(), QStringLiteral(""), {}});
        }
        for (const Fall &f : faelle) {
            SCOPED_TRACE(f.getippt.toStdString());
            meldungen.clear();
            const QString davor = gespeichert(QStringLiteral("Schueler"), feld, id);
            tippen(e.edit, f.getippt);
            if (f.gespeichert.isNull()) {
                ASSERT_EQ(meldungen.size(), 1) << meldungen.join(u'|').toStdString();
                EXPECT_TRUE(meldungen[0].startsWith(f.meldung)) << meldungen[0].toStdString();
                EXPECT_EQ(e.edit->text(), f.getippt) << "the typed text stays for correcting";
                // nothing written: the field still holds what was stored
                uebernehmen();
                EXPECT_EQ(gespeichert(QStringLiteral("Schueler"), feld, id), davor);
                continue;
            }
            uebernehmen();
            EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
            EXPECT_EQ(gespeichert(QStringLiteral("Schueler"), feld, id), f.gespeichert);
        }
    }
    EXPECT_GE(texte, 5);
    Q_UNUSED(daten); // the personal data's dates come with their fields
}

TEST_P(KarteiEingaben, DatesOfTheRemarksGrid)
{
    auto *grid = sitzung->fenster().findChild<DataGrid *>(QStringLiteral("grdVermerkeExt"));
    ASSERT_TRUE(grid);
    seiteZeigen(grid);
    db::Query *vermerke = DM1->qrySchuelerVermerke;
    ASSERT_TRUE(vermerke->isActive());
    // the test's own remark of the current student
    const qint64 id = 900000 + schuelerID();
    ASSERT_TRUE(vermerke->locate(QStringLiteral("ID"), id));
    const int zeile = vermerke->recNo() - 1;
    const int spalte = ui::GetColumnIndexByFieldName(grid, QStringLiteral("Datum"));
    ASSERT_GE(spalte, 0);
    struct Fall
    {
        const char *getippt, *gespeichert, *gezeigt; // gespeichert nullptr: refused
    };
    const Fall faelle[] = {
        {"01.10.26", "2026-10-01 00:00:00", "01.10.2026"},
        {"1.10.2025", "2025-10-01 00:00:00", "01.10.2025"},
        {"31.02.2026", nullptr, "01.10.2025"},
        {"", "", ""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.getippt);
        meldungen.clear();
        const QModelIndex idx = grid->model()->index(zeile, spalte);
        grid->setCurrentIndex(idx);
        grid->edit(idx);
        auto *e = qobject_cast<QLineEdit *>(grid->indexWidget(idx));
        ASSERT_TRUE(e);
        tippen(e, QString::fromLatin1(f.getippt));
        // Return commits through a queued call, and a refusal's message is queued after it
        QApplication::processEvents();
        QApplication::processEvents();
        uebernehmen();
        if (!f.gespeichert) {
            ASSERT_EQ(meldungen.size(), 1);
            EXPECT_TRUE(meldungen[0].startsWith(QStringLiteral("Datum: „31.02.2026“")))
                << meldungen[0].toStdString();
        } else {
            EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
            EXPECT_TRUE(fragen.isEmpty()) << fragen.join(u'|').toStdString();
            EXPECT_EQ(gespeichert(QStringLiteral("SchuelerVermerke"), QStringLiteral("Datum"), id),
                      QString::fromLatin1(f.gespeichert));
        }
        EXPECT_EQ(grid->model()->index(zeile, spalte).data().toString(), QString::fromLatin1(f.gezeigt));
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Datenbanken, KarteiEingaben,
                         ::testing::Values(ovrak::SchemaKind::SQLite, ovrak::SchemaKind::MariaDB),
                         [](const auto &info) {
                             return info.param == ovrak::SchemaKind::SQLite ? "SQLite" : "MariaDB";
                         });
