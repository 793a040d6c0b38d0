#pragma once

// What an office types into the card, as a table of cases run through the card's real widgets:
// every date and length-limited text field bound to the student's own row, and the date column of
// the remarks grid. The caller says how the card saves and how a stored value is read back.

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"

namespace karteitest {

struct KarteiEingabeLauf
{
    QWidget *wurzel = nullptr;    // what holds the card
    QTabWidget *kartei = nullptr; // the card's pages
    std::function<void()> speichern;
    // the stored text of a column of a row, read past the column's type
    std::function<QString(const QString &tabelle, const QString &feld, qint64 id)> gespeichert;
    QStringList *meldungen = nullptr; // the messages shown meanwhile (questions excluded)

    void seiteZeigen(QWidget *w) const
    {
        for (int i = 0; i < kartei->count(); ++i)
            if (kartei->widget(i)->isAncestorOf(w))
                kartei->setCurrentIndex(i);
        QApplication::processEvents();
    }
    static void tippen(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    struct Eingabe
    {
        QLineEdit *edit;
        db::Field *feld;
    };
    // Every edit of the card bound to a date or a sized text of the student's own row.
    QList<Eingabe> eingaben() const
    {
        QList<Eingabe> out;
        for (TFeldBinder *b : wurzel->findChildren<TFeldBinder *>()) {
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

    // Returns the number of text fields tried.
    int schuelerfelder() const
    {
        const qint64 id = DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt();
        EXPECT_GT(id, 0);
        int texte = 0;
        for (const Eingabe &e : eingaben()) {
            const QString feld = e.feld->fieldName();
            SCOPED_TRACE(feld.toStdString());
            seiteZeigen(e.edit);
            struct Fall
            {
                QString getippt;
                QString gespeichert; // null: refused, the value before stays
                QString meldung;     // the start of the message when refused
            };
            QList<Fall> faelle;
            if (e.feld->dataType() != db::FieldType::String) {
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
                meldungen->clear();
                const QString davor = gespeichert(QStringLiteral("Schueler"), feld, id);
                tippen(e.edit, f.getippt);
                if (f.gespeichert.isNull()) {
                    EXPECT_EQ(meldungen->size(), 1) << meldungen->join(u'|').toStdString();
                    EXPECT_TRUE(meldungen->value(0).startsWith(f.meldung))
                        << meldungen->value(0).toStdString();
                    EXPECT_EQ(e.edit->text(), f.getippt) << "the typed text stays for correcting";
                    // nothing written: the field still holds what was stored
                    speichern();
                    EXPECT_EQ(gespeichert(QStringLiteral("Schueler"), feld, id), davor);
                    continue;
                }
                speichern();
                EXPECT_TRUE(meldungen->isEmpty()) << meldungen->join(u'|').toStdString();
                EXPECT_EQ(gespeichert(QStringLiteral("Schueler"), feld, id), f.gespeichert);
            }
        }
        return texte;
    }

    // The date column of the remarks grid on the remark with the given ID of the current student.
    void vermerkdatum(qint64 vermerkID) const
    {
        auto *grid = wurzel->findChild<DataGrid *>(QStringLiteral("grdVermerkeExt"));
        ASSERT_TRUE(grid);
        seiteZeigen(grid);
        db::Query *vermerke = DM1->qrySchuelerVermerke;
        ASSERT_TRUE(vermerke->isActive());
        ASSERT_TRUE(vermerke->locate(QStringLiteral("ID"), vermerkID));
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
            meldungen->clear();
            const QModelIndex idx = grid->model()->index(zeile, spalte);
            grid->setCurrentIndex(idx);
            grid->edit(idx);
            auto *e = qobject_cast<QLineEdit *>(grid->indexWidget(idx));
            ASSERT_TRUE(e);
            tippen(e, QString::fromLatin1(f.getippt));
            // Return commits through a queued call, and a refusal's message is queued after it
            QApplication::processEvents();
            QApplication::processEvents();
            speichern();
            if (!f.gespeichert) {
                ASSERT_EQ(meldungen->size(), 1);
                EXPECT_TRUE(meldungen->value(0).startsWith(QStringLiteral("Datum: „31.02.2026“")))
                    << meldungen->value(0).toStdString();
            } else {
                EXPECT_TRUE(meldungen->isEmpty()) << meldungen->join(u'|').toStdString();
                EXPECT_EQ(gespeichert(QStringLiteral("SchuelerVermerke"), QStringLiteral("Datum"), vermerkID),
                          QString::fromLatin1(f.gespeichert));
            }
            EXPECT_EQ(grid->model()->index(zeile, spalte).data().toString(), QString::fromLatin1(f.gezeigt));
        }
    }
};

} // namespace karteitest
