#pragma once

#include "platform/Registre.h"

#include <memory>

// Each hive is one file in the "Windows Registry Editor Version 5.00" export format (.reg).
// Files in UTF-16 (with BOM) or Windows-1252 are read; a file is written back in the encoding
// it was read in (UTF-16LE for a new file), atomically, under a lock. Keys of other roots and
// values of other types found in a file are kept as they are.
class TRegistreFichiers : public IRegistre {
public:
    TRegistreFichiers(QString fichierUtilisateur, QString fichierLocal);
    ~TRegistreFichiers() override;
    // $TAVADMIN_REGISTRY_USER, else $XDG_CONFIG_HOME/tavadmin/utilisateur.reg.
    static QString fichierUtilisateurParDefaut();
    // $TAVADMIN_REGISTRY_LOCAL, else /etc/tavadmin/machine.reg.
    static QString fichierLocalParDefaut();

    bool cleExiste(Ruche ruche, const QString& cle) override;
    void creerCle(Ruche ruche, const QString& cle) override;
    bool valeurExiste(Ruche ruche, const QString& cle, const QString& nom) override;
    QString lireChaine(Ruche ruche, const QString& cle, const QString& nom) override;
    qint32 lireEntier(Ruche ruche, const QString& cle, const QString& nom) override;
    void ecrireChaine(Ruche ruche, const QString& cle, const QString& nom,
                      const QString& valeur) override;
    void ecrireEntier(Ruche ruche, const QString& cle, const QString& nom, qint32 valeur) override;
    QString emplacement(Ruche ruche) const override;
    void ouvrirLectureGroupee() override;
    void fermerLectureGroupee() override;

private:
    struct Cache;
    template <class F> void modifier(Ruche ruche, F appliquer);

    QString m_fichiers[2];
    std::unique_ptr<Cache> m_cache;
};
