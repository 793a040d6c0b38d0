#pragma once

// What an office types into the card, as a table of cases run through the card's real widgets:
// every date and length-limited text field bound to the student's own row, and the date column of
// the remarks grid. The caller says how the card saves and how a stored value is read back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
    // for the inputs of the term: the ID of the student's current term row
    std::function<qint64()> abschnittsID;
    // makes the student of the ID the card's current student
    std::function<void(qint64 id)> schuelerZeigen;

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

    // An input of the card bound to a column: a text typed (getippt, stored as gespeichert), a tick
    // box clicked (stored as getippt when ticked, gespeichert when not), or a pick list's last entry
    // chosen by keyboard (both nullptr: its key is stored).
    struct Zusatzfeld
    {
        const char *widget, *tabelle, *feld, *getippt, *gespeichert;
    };
    static QList<Zusatzfeld> zusatzfelder()
    {
        const char *S = "Schueler", *L = "SchuelerLernabschnittsdaten";
        return {
            {"edAbschlussDatum", S, "AbschlussDatum", "Sommer 2027", "Sommer 2027"},
            {"cbxBKAZVO", S, "BKAZVO", nullptr, nullptr},
            {"edDauerBildungsgang", S, "DauerBildungsgang", "36", "36"},
            {"chbxMeisterBafoeg", S, "MeisterBafoeg", "+", "-"},
            {"chbxOnlineAnmeldung", S, "OnlineAnmeldung", "+", "-"},
            {"chbxBerufsSchulpflichtErf", S, "BerufsschulpflErf", "+", "-"},
            {"chbxJVA", S, "JVA", "+", "-"},
            {"chbxHatBerufsausbildung", S, "HatBerufsausbildung", "+", "-"},
            {"edLSSGL", S, "LSSGL", "A01", "A01"},
            {"chbxNeuZugewandert", S, "NeuZugewandert", "1", "0"},
            {"edEndeEingliederung", S, "EndeEingliederung", "31.7.27", "2027-07-31 00:00:00"},
            {"edEndeAnschlussfoerderung", S, "EndeAnschlussfoerderung", "1.2.2028", "2028-02-01 00:00:00"},
            {"lcbxFoerderschwerpunkt", L, "Foerderschwerpunkt_ID", nullptr, nullptr},
            {"lcbxFoerderschwerpunkt2", L, "Foerderschwerpunkt2_ID", nullptr, nullptr},
            {"chbxSchwerbehinderung", L, "Schwerbehinderung", "+", "-"},
            {"chbxAutist", L, "Autist", "+", "-"},
            {"chbxAOSF", L, "AOSF", "+", "-"},
            {"chbxZieldifferentesLernen", L, "ZieldifferentesLernen", "+", "-"},
            {"lcbxSchwerpunkt", L, "Schwerpunkt_ID", nullptr, nullptr},
            {"lcbxFachKlasseR", L, "Fachklasse_ID", nullptr, nullptr},
            {"edKlassenart", L, "Klassenart", nullptr, nullptr},
            {"lcbxRefPaed", L, "RefPaed", nullptr, nullptr},
        };
    }

    // Each input of the table, typed into its widget on the student of the ID and saved: its column
    // holds the value, and the widget shows it again after another student was shown and this one
    // came back.
    void zusatzfelderEingeben(qint64 id, qint64 andererID) const
    {
        struct Gezeigt
        {
            QWidget *w;
            QString text;
        };
        QList<Gezeigt> gezeigt;
        const auto zustand = [](QWidget *w) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *c = qobject_cast<QCheckBox *>(w))
                return QString::fromLatin1(c->isChecked() ? "ja" : "nein");
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentData().toString();
            return QString();
        };
        for (const Zusatzfeld &z : zusatzfelder()) {
            SCOPED_TRACE(z.widget);
            auto *w = wurzel->findChild<QWidget *>(QString::fromLatin1(z.widget));
            if (!w) {
                ADD_FAILURE() << "no input " << z.widget;
                continue;
            }
            seiteZeigen(w);
            // boxes the school form hides are shown: what they hold is tested, not the rules
            for (QWidget *p = w; p && p != wurzel; p = p->parentWidget())
                if (p->isHidden())
                    p->show();
            meldungen->clear();
            QString erwartet;
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                tippen(e, QString::fromUtf8(z.getippt));
                erwartet = QString::fromUtf8(z.gespeichert);
            } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
                EXPECT_TRUE(c->isEnabled());
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
                erwartet = QString::fromLatin1(c->isChecked() ? z.getippt : z.gespeichert);
            } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                EXPECT_TRUE(c->isEnabled());
                EXPECT_GT(c->count(), 1) << "a pick list without entries";
                c->setFocus();
                QTest::keyClick(c, Qt::Key_End);
                erwartet = c->currentData().toString();
                EXPECT_FALSE(erwartet.isEmpty());
            }
            speichern();
            QApplication::processEvents();
            EXPECT_TRUE(meldungen->isEmpty()) << meldungen->join(u'|').toStdString();
            const bool abschnitt = QLatin1String(z.tabelle) != QLatin1String("Schueler");
            EXPECT_EQ(gespeichert(QString::fromLatin1(z.tabelle), QString::fromLatin1(z.feld),
                                  abschnitt ? abschnittsID() : id),
                      erwartet);
            gezeigt.append({w, zustand(w)});
        }
        schuelerZeigen(andererID);
        schuelerZeigen(id);
        for (const Gezeigt &g : gezeigt) {
            SCOPED_TRACE(g.w->objectName().toStdString());
            seiteZeigen(g.w);
            EXPECT_EQ(zustand(g.w), g.text);
        }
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
