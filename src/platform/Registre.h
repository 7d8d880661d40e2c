#pragma once

#include <QString>

// Hive argument: 0 = User (HKEY_CURRENT_USER), 1 = Local (HKEY_LOCAL_MACHINE).
enum class Ruche { Utilisateur = 0, Local = 1 };

// The registry as the program sees it: keys given by their path below the hive's root
// ("Software\Corvenna\Taravel\Cnx"), names compared without regard to case, typed values.
// Failures raise EPlateforme with a French message.
class IRegistre {
public:
    virtual ~IRegistre() = default;
    virtual bool cleExiste(Ruche ruche, const QString& cle) = 0;
    virtual void creerCle(Ruche ruche, const QString& cle) = 0;
    virtual bool valeurExiste(Ruche ruche, const QString& cle, const QString& nom) = 0;
    // A value of another type than the one asked for raises.
    virtual QString lireChaine(Ruche ruche, const QString& cle, const QString& nom) = 0;
    virtual qint32 lireEntier(Ruche ruche, const QString& cle, const QString& nom) = 0;
    virtual void ecrireChaine(Ruche ruche, const QString& cle, const QString& nom,
                              const QString& valeur) = 0;
    virtual void ecrireEntier(Ruche ruche, const QString& cle, const QString& nom,
                              qint32 valeur) = 0;
    // Where the hive is kept (a file path), for the station check; empty when in memory.
    virtual QString emplacement(Ruche ruche) const = 0;
    // A group of reads (TLectureGroupee): each hive is checked for changes once in it.
    virtual void ouvrirLectureGroupee() {}
    virtual void fermerLectureGroupee() {}
};
