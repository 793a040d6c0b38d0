#pragma once

// Enumerations shared by the whole program. The ordinal values are stored and compared,
// so the order of the members must not change.

// School form of the own school.
enum TSchulForm {
    sfG,
    sfH,
    sfV,
    sfS,
    sfR,
    sfGE,
    sfFW,
    sfGY,
    sfWB,
    sfBK,
    sfSR,
    sfSG,
    sfSB,
    sfSK,
    sfGM,
    sfPS,
    sfBF,
    sfBA
};

// Section of a vocational college.
enum TBKGliederung {
    glUnbekannt,
    glA01,
    glA02,
    glA03,
    glA04,
    glA05,
    glA06,
    glA07,
    glA08,
    glA09,
    glA12,
    glA13,
    glA16,
    glB01,
    glB02,
    glB03,
    glB04,
    glB05,
    glB06,
    glB07,
    glB08,
    glB09,
    glB10,
    glC01,
    glC02,
    glC03,
    glC04,
    glC05,
    glC06,
    glC07,
    glC08,
    glC09,
    glC13,
    glD01,
    glD02,
    glD03,
    glD04,
    glD05,
    glD06,
    glE01,
    glE02,
    glE03,
    glE04,
    glE05,
    glE06,
    glE07,
    glE13
};

// Kind of admission of a new student.
enum TAufnahmeArt {
    aaUnbestimmt,
    aaAktuellerAbschnitt,
    aaNaechsterAbschnitt,
    aaUebernaechsterAbschnitt,
    aaAktuellesSchuljahrEinschulung,
    aaNaechstesSchuljahr,
    aaNaechstesSchuljahrKSA
};
