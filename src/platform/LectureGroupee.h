#pragma once

#include "platform/ProfilPrive.h"
#include "platform/Registre.h"

// A group of reads on the station's registry and .ini files, for as long as the object lives:
// each file is checked for changes once, and the reads see one version of it (a start-up reads
// some hundred values from three files). The program's own writes are seen at once; a change
// made by another program is seen after the group.
class TLectureGroupee {
public:
    TLectureGroupee(IRegistre& registre, IProfilPrive& profils)
        : m_registre(registre), m_profils(profils) {
        m_registre.ouvrirLectureGroupee();
        m_profils.ouvrirLectureGroupee();
    }
    ~TLectureGroupee() {
        m_profils.fermerLectureGroupee();
        m_registre.fermerLectureGroupee();
    }
    TLectureGroupee(const TLectureGroupee&) = delete;
    TLectureGroupee& operator=(const TLectureGroupee&) = delete;

private:
    IRegistre& m_registre;
    IProfilPrive& m_profils;
};
