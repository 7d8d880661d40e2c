#include "core/Diagnostic.h"

#include "core/CCnxParam.h"
#include "platform/Plateforme.h"

namespace {
QString ouiNon(bool b) {
    return b ? QStringLiteral("oui") : QStringLiteral("non");
}

class TRapport {
public:
    void ligne(const QString& nom, const QString& valeur) {
        lignes.append(nom + QStringLiteral(" : ") + valeur);
    }
    QStringList lignes;
};

void rapporterStation(TRapport& r, const TCCnxParam& p) {
    r.ligne(QStringLiteral("Mode registre"),
            p.ModeRegistre == 0 ? QStringLiteral("User") : QStringLiteral("Local"));
    r.ligne(QStringLiteral("Ruche User"), Plateforme::registre().emplacement(Ruche::Utilisateur));
    r.ligne(QStringLiteral("Ruche Local"), Plateforme::registre().emplacement(Ruche::Local));
    r.ligne(QStringLiteral("Fichier central"),
            p.ParamFileName.isEmpty() ? QStringLiteral("(aucun)") : p.ParamFileName);
    r.ligne(QStringLiteral("Mode ini"), ouiNon(p.ModeIni));
}

void rapporterChamps(TRapport& r, const TCCnxParam& p) {
    r.ligne(QStringLiteral("ParamFilePath"), p.ParamFilePath);
    r.ligne(QStringLiteral("AutoLoadParam"), ouiNon(p.AutoLoadParam));
    r.ligne(QStringLiteral("DataBaseName"), p.DataBaseName);
    r.ligne(QStringLiteral("Host"), p.Host);
    r.ligne(QStringLiteral("Login"), p.Login);
    r.ligne(QStringLiteral("PassWord"), TCCnxParam::MotDePasseMasque(p.PassWord));
    r.ligne(QStringLiteral("DataBaseType"), p.DataBaseType);
    r.ligne(QStringLiteral("Charset"), p.Charset);
    r.ligne(QStringLiteral("Port"), p.Port);
    r.ligne(QStringLiteral("Protocol"), p.Protocol);
    r.ligne(QStringLiteral("InnoDB"), ouiNon(p.InnoDB));
    r.ligne(QStringLiteral("LectureSeule"), ouiNon(p.LectureSeule));
    r.ligne(QStringLiteral("ServerDir"), p.ServerDir);
    r.ligne(QStringLiteral("Modele"), p.Modele);
    r.ligne(QStringLiteral("Courrier"), p.Courrier);
    r.ligne(QStringLiteral("Piece"), p.Piece);
    r.ligne(QStringLiteral("hPrim"), p.hPrim);
    r.ligne(QStringLiteral("Ged"), p.Ged);
    r.ligne(QStringLiteral("ModGed"), p.ModGed);
    r.ligne(QStringLiteral("Param"), p.Param);
    r.ligne(QStringLiteral("Tups"), p.Tups);
    r.ligne(QStringLiteral("Maj"), p.Archives[0]);
    for (int n = 1; n <= 9; ++n)
        r.ligne(QStringLiteral("Archive") + QString::number(n), p.Archives[n]);
    r.ligne(QStringLiteral("TypeServeur"), p.TypeServeur());
}
} // namespace

QStringList RapportStation(TCCnxParam& p, bool& complet) {
    TRapport r;
    rapporterStation(r, p);
    rapporterChamps(r, p);
    const bool accessible = p.FichierCentralAccessible();
    r.ligne(QStringLiteral("Fichier central accessible"), ouiNon(accessible));
    complet = p.Valider() && accessible;
    r.ligne(QStringLiteral("Paramètres complets"), ouiNon(complet));
    if (!complet)
        for (const QString& probleme : p.Problemes)
            r.ligne(QStringLiteral("Problème"), probleme);
    return r.lignes;
}
