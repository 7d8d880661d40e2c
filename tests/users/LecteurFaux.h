#pragma once

// The stand-in card-reader library seen from a test: the test's own copy of it, whose FAUX_*
// controls share their state with the copy the reader runs in its host (the file named by
// LEC_FAUX_ETAT, one per test program).

#include "users/api_lec.h"

#include <dlfcn.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

struct LecteurFaux {
    void* bib = dlopen(LEC_FAUX "/libapi_lec.so", RTLD_NOW);
    void (*regler)(int, int, int, int, const char*, int) = nullptr;
    void (*liberer)() = nullptr;
    int (*controles)() = nullptr;
    void (*dernierPin)(char*, int) = nullptr;
    void (*dernierAppel)(char*, char*, int) = nullptr;
    void (*panne)(int) = nullptr;
    int (*ouvertures)() = nullptr;
    QTemporaryDir etat;

    LecteurFaux() {
        regler = reinterpret_cast<decltype(regler)>(dlsym(bib, "FAUX_Regler"));
        liberer = reinterpret_cast<decltype(liberer)>(dlsym(bib, "FAUX_Liberer"));
        controles = reinterpret_cast<decltype(controles)>(dlsym(bib, "FAUX_Controles"));
        dernierPin = reinterpret_cast<decltype(dernierPin)>(dlsym(bib, "FAUX_DernierPin"));
        dernierAppel = reinterpret_cast<decltype(dernierAppel)>(dlsym(bib, "FAUX_DernierAppel"));
        panne = reinterpret_cast<decltype(panne)>(dlsym(bib, "FAUX_Panne"));
        ouvertures = reinterpret_cast<decltype(ouvertures)>(dlsym(bib, "FAUX_Ouvertures"));
    }
    // Every control was found; the reader will run its library in the program's host.
    bool installer() {
        if (!(regler && liberer && controles && dernierPin && dernierAppel && panne && ouvertures))
            return false;
        qputenv("LEC_FAUX_ETAT", QFile::encodeName(etat.filePath(QStringLiteral("etat"))));
        TApiLec::DefinirProgrammeHote(QStringLiteral(LEC_HOTE));
        return true;
    }
    QString pin() {
        char t[64] = {};
        dernierPin(t, sizeof t);
        return QString::fromLatin1(t);
    }

    // The ways the library fails (FAUX_Panne) and the message each one gives, with a time limit
    // of 1 s.
    static void pannes() {
        QTest::addColumn<int>("panne");
        QTest::addColumn<QString>("erreur");
        QTest::newRow("plantage") << 1
                                  << QStringLiteral("La librairie du lecteur de cartes s'est "
                                                    "arrêtée de façon inattendue.");
        QTest::newRow("blocage a l'ouverture")
            << 2
            << QStringLiteral("Le lecteur de cartes ne répond pas (délai de 1 s dépassé) : sa "
                              "librairie a été arrêtée.");
    }
};
