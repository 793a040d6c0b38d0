// The record filter of report scripts: the condition language on rows, and the report data
// module's filter event with the list of conditions that let records through unevaluated.

#include <QDate>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "reports/datensatzfilter.h"
#include "reports/dmreports.h"

namespace datensatzfilter_test {

using reports::FilterFeldArt;
using reports::TFilterBedingung;

struct Zeile
{
    int id;
    QVariant name, klasse, status, geschlecht, geburtsdatum;
};

const QList<Zeile> &zeilen()
{
    static const QList<Zeile> z = {
        {1, "Meier", "5a", 2, 3, QDate(2010, 3, 5)},     {2, "Berger", "5B", 1, 3, QDate(2009, 2, 2)},
        {3, "mueller", "5c", 1, 4, QDate(2011, 12, 31)}, {4, "Abt", "5a", QVariant(), 3, QVariant()},
        {5, "", "6a", 2, 4, QDate(2010, 1, 1)},
    };
    return z;
}

// The IDs of the rows the condition keeps, and the problems met.
QList<int> filtern(const QString &bedingung, QStringList *probleme = nullptr)
{
    TFilterBedingung b(bedingung);
    const QStringList namen = {"ID", "Name", "Klasse", "Status", "Geschlecht", "Geburtsdatum"};
    b.Binden([&](const QString &feld) {
        TFilterBedingung::Spalte s;
        s.index = int(namen.indexOf(feld, 0));
        for (int i = 0; i < namen.size() && s.index < 0; ++i)
            if (namen[i].compare(feld, Qt::CaseInsensitive) == 0)
                s.index = i;
        s.art = s.index == 1 || s.index == 2 ? FilterFeldArt::Text
                : s.index == 5               ? FilterFeldArt::DatumZeit
                                             : FilterFeldArt::Wert;
        return s;
    });
    QList<int> ids;
    for (const Zeile &z : zeilen()) {
        const QVariant werte[] = {z.id, z.name, z.klasse, z.status, z.geschlecht, z.geburtsdatum};
        if (b.Pruefen([&](int i) { return werte[i]; }, probleme))
            ids << z.id;
    }
    return ids;
}

TEST(Datensatzfilter, ConditionsOnRows)
{
    const struct
    {
        const char *bedingung;
        QList<int> erwartet;
        bool problem;
    } faelle[] = {
        // list values, case ignored
        {"Klasse = 5a; 5b", {1, 2, 4}, false},
        {"Klasse = 5a ;5B", {1, 2, 4}, false},
        // the three wildcard forms and two patterns
        {"Name = *er*", {1, 2, 3}, false},
        {"Name = *er", {1, 2, 3}, false},
        {"Name = M*", {1, 3}, false},
        {"Name = *a*;*b*", {2, 4}, false},
        {"Name = 'Meier'", {1}, false},
        {"Name = \"meier\"", {1}, false},
        // "<>" with "and", capitals of the operators ignored
        {"Status <> 2 and Geschlecht = 3", {2, 4}, false},
        {"Status <> 2 AND Geschlecht = 3", {2, 4}, false},
        {"Klasse = 5A and Name = *e*", {1}, false},
        {"Klasse = 5a or Status = 2", {1, 4, 5}, false},
        {"Klasse = 6a OR Name = Berger", {2, 5}, false},
        // mixed conditions are not evaluated
        {"Status <> 2 and Geschlecht = 3 or Name = Abt", {1, 2, 3, 4, 5}, true},
        // a missing field, an unreadable value, a term without comparison: true
        {"Gibtsnicht = 3", {1, 2, 3, 4, 5}, true},
        {"Klasse = 5a and Gibtsnicht = 3", {1, 4}, true},
        {"Status > abc", {1, 2, 3, 4, 5}, true},
        {"Name", {1, 2, 3, 4, 5}, true},
        {"Name > ", {1, 2, 3, 4, 5}, true},
        // dates compare as dates ("02.02.2009" is greater than "01.01.2010" as a text)
        {"Geburtsdatum > 01.01.2010", {1, 3}, false},
        {"Geburtsdatum < 1.1.2010", {2, 4}, false},
        {"Geburtsdatum = 01.01.2010", {5}, false},
        {"Geburtsdatum <> 01.01.2010; 05.03.2010", {2, 3, 4}, false},
        {"Geburtsdatum > 2010", {1, 2, 3, 4, 5}, true},
        // empty value lists
        {"Name = ", {5}, false},
        {"Name <> ", {1, 2, 3, 4}, false},
        {"Klasse ~ 5a;5c", {2, 5}, false},
        // text order by character codes
        {"Name > M", {1, 3}, false},
        {"Name < B", {4, 5}, false},
        // numbers; an empty number counts as 0
        {"Status = 1;2", {1, 2, 3, 5}, false},
        {"Status < 1", {4}, false},
        {"Status > 1,5", {1, 5}, false},
    };
    for (const auto &f : faelle) {
        QStringList probleme;
        EXPECT_EQ(filtern(QString::fromUtf8(f.bedingung), &probleme), f.erwartet) << f.bedingung;
        EXPECT_EQ(!probleme.isEmpty(), f.problem) << f.bedingung << " " << probleme.join(u'|').toStdString();
    }
}

TEST(Datensatzfilter, ProblemsNameWhatWasNotEvaluated)
{
    QStringList p;
    filtern(QStringLiteral("Klasse = 5a and Gibtsnicht = 3"), &p);
    EXPECT_EQ(p, QStringList{QString::fromUtf8("das Feld „Gibtsnicht“ gibt es nicht")});
    p.clear();
    filtern(QStringLiteral("Status > abc"), &p);
    EXPECT_EQ(p, QStringList{QString::fromUtf8("der Wert „abc“ ist für das Feld „Status“ nicht lesbar")});
    p.clear();
    filtern(QStringLiteral("Name = a or Klasse = b and Status = 1"), &p);
    EXPECT_EQ(p.size(), 1);
    EXPECT_TRUE(p.value(0).contains(QString::fromUtf8("„und“ und „oder“"))) << p.value(0).toStdString();
    // a term after the first false one of an "and" is not evaluated and reports nothing
    p.clear();
    EXPECT_EQ(filtern(QStringLiteral("Klasse = 9z and Gibtsnicht = 3"), &p), QList<int>{});
    EXPECT_TRUE(p.isEmpty());
}

// The module's filter event on a data set of its own kind: conditions stored per data-set name,
// field kinds from the data set, and the after-run list.
TEST(Datensatzfilter, ModuleFilterEventAndAfterRunList)
{
    TdmReports dm;
    db::MemTable t;
    t.setObjectName(QStringLiteral("qryTest"));
    t.addField(QStringLiteral("ID"), db::FieldType::Integer);
    t.addField(QStringLiteral("Name"), db::FieldType::String, 40);
    t.addField(QStringLiteral("Geburtsdatum"), db::FieldType::Date);
    ASSERT_TRUE(t.open());
    for (const Zeile &z : zeilen())
        ASSERT_TRUE(t.appendRow({z.id, z.name, z.geburtsdatum}));
    auto ids = [&t] {
        QList<int> out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("ID"))->asInteger();
        return out;
    };
    dm.SetFilterCondition(&t, QStringLiteral("Geburtsdatum > 01.01.2010"));
    EXPECT_EQ(ids(), (QList<int>{1, 3}));
    EXPECT_TRUE(dm.FilterHinweise().isEmpty());

    // a second condition for the same data set: the first one stays in force
    dm.SetFilterCondition(&t, QStringLiteral("Name = M*"));
    EXPECT_EQ(ids(), (QList<int>{1, 3}));

    dm.SetFilterCondition(&t, QString());
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5}));
    dm.SetFilterCondition(&t, QString());
    // a new condition in place of the removed one is read anew
    dm.SetFilterCondition(&t, QStringLiteral("Name = B*"));
    EXPECT_EQ(ids(), (QList<int>{2}));
    dm.SetFilterCondition(&t, QString());
    dm.SetFilterCondition(&t, QStringLiteral("Klasse = 5a"));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(dm.FilterHinweise(),
              QStringList{QString::fromUtf8("qryTest: „Klasse = 5a“ – das Feld „Klasse“ gibt es nicht")});

    dm.OptionenZuruecksetzen();
    EXPECT_TRUE(dm.FilterHinweise().isEmpty());
    EXPECT_TRUE(dm.FilterConditions().isEmpty());
}

} // namespace datensatzfilter_test
