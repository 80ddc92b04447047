// The node validator of the molding object and its admission test: which
// nodes the pick buttons and scripts may put into "NodeList" and "Surface".
// It points back at its object.
#pragma once
#include <unordered_set>

#include "iparamb2.h"

class INode;
class QuarnelMoldingObject;

// What an admitted node is to become. The path must evaluate to a spline
// shape or to an object that converts to one; a source to a geometric object
// that is neither and reports its polygon count. Any leaves the kind to the
// caller (the validator's own answer).
enum class QN_NodeRole { Any, Source, Path };

class QuarnelMoldingObjectValidatorClass : public PBValidator {
public:
    QuarnelMoldingObject* Object = nullptr;
    // The one admission test of "NodeList" and "Surface": a node, not an
    // entry of "NodeList" (entry keepEntry excepted: the one a replacement
    // writes over), nothing that depends on the object (its own node among
    // them: taking it would close a reference loop), and, for a source or
    // the path, a node of that kind (the kinds the pick buttons accept).
    bool Admits(INode* node, QN_NodeRole role, int keepEntry = -1);
    // The same test with the entries of "NodeList" given as a set, for a
    // caller that tests many nodes against one unchanged list (a dialog
    // filtering every node of the scene).
    bool Admits(INode* node, QN_NodeRole role, const std::unordered_set<INode*>& listed);
    // Admits the candidate node in any role.
    BOOL Validate(PB2Value& v) override;

private:
    // The tests after the list's: not depending on the object, of the kind.
    bool AdmitsUnlisted(INode* node, QN_NodeRole role);
};
