cmake_minimum_required(VERSION 3.25)
# Runs the check of the floors on a small tree where each kind of include that points up is
# planted once, and fails unless the check fails naming each of them (and nothing else).
# Arguments: EXEMPLE (the tree), VERIFIER (the check), QT_UI (as for the check).
execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${EXEMPLE} -DCORE=${EXEMPLE}/core.txt -DQT_UI=${QT_UI}
            -P ${VERIFIER}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE sortie
    ERROR_VARIABLE sortie)
if(code EQUAL 0)
    message(FATAL_ERROR "La vérification des couches accepte un arbre fautif :\n${sortie}")
endif()
set(attendues
    "core/Base.h \\(cœur\\) : inclut \"ui/Cadre.h\", d'un étage plus haut \\(boîte à outils ui\\)"
    "ui/Cadre.h \\(boîte à outils ui\\) : inclut \"users/Page.h\", d'un étage plus haut \\(pages\\)"
    "users/CDonnee.h : la bibliothèque du cœur inclut l'en-tête graphique <QWidget>"
    "users/CDonnee.h \\(classes de données\\) : inclut \"users/Page.h\", d'un étage plus haut \\(pages\\)"
    "users/Page.h : inclut \"gateways/Autre.h\", une page d'un autre sous-système"
    "gateways/Autre.h \\(pages\\) : inclut \"app/Coquille.h\", d'un étage plus haut \\(coquille app\\)")
foreach(a ${attendues})
    if(NOT sortie MATCHES "${a}")
        message(FATAL_ERROR "Faute non signalée : ${a}\nSortie :\n${sortie}")
    endif()
endforeach()
string(REGEX MATCHALL "[^\n]+ : inclut [^\n]+|[^\n]+ : la bibliothèque[^\n]+" lignes "${sortie}")
list(LENGTH lignes n)
list(LENGTH attendues n_attendues)
if(NOT n EQUAL n_attendues)
    message(FATAL_ERROR "${n} fautes signalées, ${n_attendues} attendues :\n${sortie}")
endif()
