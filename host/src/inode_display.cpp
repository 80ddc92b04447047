// The node's viewport materials for the legacy display.
#include "imtl.h"
#include "inode.h"

namespace {
// The material reports transparency but the record stores opacity, so the value is turned round: a
// transparency of 0.25 is stored as 0.75.
Material fromMtl(Mtl* m) {
    Material g;
    g.Ka = m->GetAmbient();
    g.Kd = m->GetDiffuse();
    g.Ks = m->GetSpecular();
    g.shininess = m->GetShininess();
    g.shinStrength = m->GetShinStr();
    g.opacity = 1.0f - m->GetXParency();
    return g;
}
}  // namespace

// The pointer leads into gfxMtls_, which this method and NumMtls() both rebuild, so callers must
// fetch it again after either call.
Material* INode::Mtls() {
    gfxMtls_.clear();
    if (mtl_ && mtl_->NumSubMtls() > 0) {
        for (int i = 0; i < mtl_->NumSubMtls(); ++i) {
            Mtl* sub = mtl_->GetSubMtl(i);
            Material g;
            // An empty slot still gets an entry, so later sub-materials keep their indices.
            if (sub) g = fromMtl(sub);
            else g.Kd = Color(wireColor_);
            gfxMtls_.push_back(g);
        }
    } else if (mtl_) {
        gfxMtls_.push_back(fromMtl(mtl_));
    } else {
        Material g;
        g.Kd = Color(wireColor_);
        g.Ka = g.Kd;
        gfxMtls_.push_back(g);
    }
    return gfxMtls_.data();
}

int INode::NumMtls() {
    Mtls();
    return (int)gfxMtls_.size();
}
