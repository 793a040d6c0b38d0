#pragma once

// The writes of the course editor without a window: a new course with its checks, grade levels,
// continuation kind, the course data pushed into the students' subject rows and pasting copied
// courses into a section. Every value is bound; ID lists are parsed integers; the column names
// are fixed in the code. Each command runs in one transaction (its own unless the caller holds
// one open): a failure leaves the database as it was. Every write keeps the rule that a course has
// one grade level in Jahrgang_ID, several in Jahrgaenge, or neither.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

struct TNeuerKurs
{
    qint64 sjaId = 0;
    QList<qint64> jahrgaenge; // ticked grade levels, in list order
    QString kurzBez;
    qint64 fachId = 0;
    QString kursartAllg;
    qint64 lehrerId = 0; // 0: none
    int wochenStd = 0;
    QString zeugnisBez;
    QChar fortschreibungsart = QLatin1Char('K');
};

// One entry of the copy buffer: the nine values of a copied course.
struct TKursKopie
{
    QString kurzBez;
    qint64 fachId = 0;
    QString kursartAllg;
    qint64 lehrerId = 0;
    int wochenStd = 0;
    QString asdJahrgang;
    qint64 jahrgangId = 0;
    QString zeugnisBez;
    QString jahrgaenge;
};

class TKursOperationen
{
public:
    explicit TKursOperationen(db::Connection *connection) : m_connection(connection) {}

    // The first refusal of the new-course checks in their order, empty when none.
    static QString NeuerKursFehler(const TNeuerKurs &kurs);
    // A course of that name already exists for the ticked grade levels in the section.
    bool NeuerKursDuplikat(const TNeuerKurs &kurs);
    // Inserts the course; its ID is the key of the inserted row (0 on failure, Fehler()).
    qint64 KursAnlegen(const TNeuerKurs &kurs);

    // The grade levels of the courses (one: Jahrgang_ID with its ASDJahrgang, several: Jahrgaenge,
    // none: both empty).
    bool JahrgaengeSetzen(const QList<qint64> &kursIds, const QList<qint64> &jahrgaenge);
    // K, D, B or N.
    bool FortschreibungsartSetzen(const QList<qint64> &kursIds, QChar art);
    // The course's hours, leader, subject, school and (for kinds other than LK, GK and DK) course
    // kind into the students' subject rows on the course.
    bool KursdatenBeiSchuelern(const QList<qint64> &kursIds);
    // One course per entry in the target section, all or none.
    bool KurseEinfuegen(const QList<TKursKopie> &kopien, qint64 zielSjaId);
    // The copy buffer entries of the courses, in the given order.
    QList<TKursKopie> KurseKopieren(const QList<qint64> &kursIds);

    // A comma list of IDs as integers; false when an element is none.
    static bool IdListe(const QString &text, QList<qint64> &ids);

    const QString &Fehler() const { return m_fehler; }

private:
    template <typename F> bool inTransaktion(F &&arbeit);

    db::Connection *m_connection;
    QString m_fehler;
};
