// The built-in catalogue documents and lists agree with each other and with the school system.

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/cataloguedata.h"

using nlohmann::json;

namespace {

json typeDoc(const ovrak::CatalogueData &data, const char *name)
{
    QByteArray bytes;
    EXPECT_TRUE(data.typeDocument(QString::fromLatin1(name), bytes)) << name;
    return json::parse(bytes.toStdString(), nullptr, false);
}

json listDoc(const ovrak::CatalogueData &data, const char *path)
{
    QByteArray bytes;
    EXPECT_TRUE(data.list(QString::fromLatin1(path), bytes)) << path;
    return json::parse(bytes.toStdString(), nullptr, false);
}

// Every history element of a catalogue.
template <class F> void eachElement(const json &doc, F &&f)
{
    for (const json &entry : doc["daten"])
        for (const json &h : entry["historie"])
            f(entry, h);
}

} // namespace

TEST(CatalogueContent, DocumentsHaveTheCatalogueShape)
{
    const ovrak::CatalogueData data{QString()};
    const QStringList names = data.typeNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        const json doc = typeDoc(data, name.toLatin1().constData());
        ASSERT_TRUE(doc.is_object() && doc["daten"].is_array()) << name.toStdString();
        QSet<int> ids;
        eachElement(doc, [&](const json &entry, const json &h) {
            EXPECT_TRUE(entry["bezeichner"].is_string()) << name.toStdString();
            EXPECT_TRUE(h["id"].is_number_integer()) << name.toStdString();
            EXPECT_FALSE(ids.contains(h["id"].get<int>())) << name.toStdString() << " id " << h["id"];
            ids.insert(h["id"].get<int>());
        });
    }
    for (const QString &path : ovrak::CatalogueData::listPaths()) {
        QByteArray bytes;
        ASSERT_TRUE(data.list(path, bytes)) << path.toStdString();
        EXPECT_FALSE(json::parse(bytes.toStdString(), nullptr, false).is_discarded()) << path.toStdString();
    }
}

TEST(CatalogueContent, GradesPointsAndTexts)
{
    const ovrak::CatalogueData data{QString()};
    const char *texts[] = {"sehr gut", "gut", "befriedigend", "ausreichend", "mangelhaft", "ungenügend"};
    int withPoints = 0;
    eachElement(typeDoc(data, "Note"), [&](const json &, const json &h) {
        const std::string grade = h["kuerzel"];
        if (!h.contains("notenpunkte"))
            return;
        ++withPoints;
        const int points = std::stoi(h["notenpunkte"].get<std::string>());
        const int digit = grade[0] - '0';
        // 1+ = 15 ... 5- = 1, 6 = 0: three points per grade, the tendency one point either way.
        int expected = digit == 6 ? 0 : 17 - 3 * digit;
        if (grade.size() > 1)
            expected += grade[1] == '+' ? 1 : -1;
        EXPECT_EQ(points, expected) << grade;
        EXPECT_EQ(h["textZeugnis"].get<std::string>(), texts[digit - 1]) << grade;
    });
    EXPECT_EQ(withPoints, 16);
}

TEST(CatalogueContent, ReferencesBetweenCataloguesAndListsResolve)
{
    const ovrak::CatalogueData data{QString()};
    QSet<QString> forms, groups, branches, regulations;
    eachElement(typeDoc(data, "Schulform"),
                [&](const json &, const json &h) { forms.insert(QString::fromStdString(h["kuerzel"])); });
    eachElement(typeDoc(data, "Fachgruppe"),
                [&](const json &e, const json &) { groups.insert(QString::fromStdString(e["bezeichner"])); });
    eachElement(typeDoc(data, "Schulgliederung"), [&](const json &e, const json &h) {
        branches.insert(QString::fromStdString(e["bezeichner"]));
        for (const json &sf : h["schulformen"])
            EXPECT_TRUE(forms.contains(QString::fromStdString(sf))) << sf;
    });
    for (const char *name : {"Jahrgaenge", "BilingualeSprache", "Foerderschwerpunkt", "Fachgruppe",
                             "AllgemeinbildendOrganisationsformen", "BerufskollegOrganisationsformen",
                             "WeiterbildungskollegOrganisationsformen"})
        eachElement(typeDoc(data, name), [&](const json &, const json &h) {
            for (const json &sf : h["schulformen"])
                EXPECT_TRUE(forms.contains(QString::fromStdString(sf))) << name << " " << sf;
        });
    for (const char *name : {"Fach", "Klassenart", "ZulaessigeKursart"})
        eachElement(typeDoc(data, name), [&](const json &, const json &h) {
            for (const json &z : h["zulaessig"]) {
                EXPECT_TRUE(forms.contains(QString::fromStdString(z["schulform"]))) << name << " " << z;
                if (z["gliederung"].is_string()) {
                    EXPECT_TRUE(branches.contains(QString::fromStdString(z["gliederung"])))
                        << name << " " << z;
                }
            }
        });
    eachElement(typeDoc(data, "Fach"), [&](const json &, const json &h) {
        EXPECT_TRUE(groups.contains(QString::fromStdString(h["fachgruppe"]))) << h["kuerzel"];
    });
    for (const json &po : listDoc(data, "tessil3/pruefungsordnungen")) {
        EXPECT_TRUE(forms.contains(QString::fromStdString(po["PO_Schulform"]))) << po;
        regulations.insert(QString::fromStdString(po["PO_Krz"]));
    }
    for (const json &op : listDoc(data, "tessil3/pruefungsordnungen/optionen")) {
        EXPECT_TRUE(regulations.contains(QString::fromStdString(op["OP_POKrz"]))) << op["OP_Krz"];
        const QString list = QString::fromStdString(op["OP_Schulformen"]);
        EXPECT_TRUE(list.startsWith(QLatin1Char('-')) && list.endsWith(QLatin1Char('-'))) << op["OP_Krz"];
        for (const QString &sf : list.split(QLatin1Char('-'), Qt::SkipEmptyParts))
            EXPECT_TRUE(forms.contains(sf)) << op["OP_Krz"];
    }
    QSet<QString> keys;
    eachElement(typeDoc(data, "Schulform"),
                [&](const json &, const json &h) { keys.insert(QString::fromStdString(h["schluessel"])); });
    for (const json &school : listDoc(data, "schule/allgemein/schulen"))
        EXPECT_TRUE(keys.contains(QString::fromStdString(school["SF"]))) << school["SchulNr"];
}
