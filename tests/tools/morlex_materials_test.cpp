// Output materials: each material ID names the sub-material its faces show
// (slot ID modulo the slot count), one name per distinct material, a name
// and colour of our own where no material covers an ID; the MTL lists each
// distinct material once with its diffuse colour.
#include <gtest/gtest.h>

#include "session.h"
#include "stdmat.h"
#include "tools/morlex/output_materials.h"
#include "tools/morlex/primitives.h"
#include "triobj.h"

namespace {

TEST(MorlexMaterials, SubMaterialsByIdWithNamesOfTheirOwn) {
    qnhost::Session session;
    TriObject* tri = CreateNewTriObject();
    Mesh& mesh = tri->GetMesh();
    mesh = morlex::MakeBox(Point3(1, 1, 1), 0);
    for (int i = 0; i < 5; ++i) mesh.faces[i].setMatID((MtlID)i);  // IDs 0 to 4
    INode* node = session.CreateNode(tri, L"Molding");

    EXPECT_EQ(morlex::OutputMaterials(node, mesh).size(), 5u);  // no material: our own names
    EXPECT_EQ(morlex::OutputMaterials(node, mesh)[3].name, "material_3");

    MultiMtl* multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(3);
    Mtl* oak = NewDefaultStdMat();
    oak->SetName(L"Oak wood");
    oak->SetDiffuse(Color(0.6f, 0.4f, 0.2f), 0);
    Mtl* stone = NewDefaultStdMat();
    stone->SetName(L"Oak wood");  // another material of the same name
    MSTR slot(L"slot");
    multi->SetSubMtlAndName(0, oak, slot);
    multi->SetSubMtlAndName(1, stone, slot);
    node->SetMtl(multi);

    const std::vector<morlex::OutputMaterial> m = morlex::OutputMaterials(node, mesh);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].name, "Oak_wood");
    EXPECT_EQ(m[0].diffuse.r, 0.6f);
    EXPECT_EQ(m[1].name, "Oak_wood_1");  // not the same material as slot 0
    EXPECT_EQ(m[2].name, "material_2");  // the empty slot
    EXPECT_EQ(m[3].name, "Oak_wood");    // ID 3 shows slot 0 again
    EXPECT_EQ(m[4].name, "Oak_wood_1");

    const std::string mtl = morlex::MtlText(m);
    size_t count = 0;
    for (size_t at = mtl.find("newmtl "); at != std::string::npos; at = mtl.find("newmtl ", at + 1)) ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_NE(mtl.find("newmtl Oak_wood\nKd 0.6 0.4 0.2\n"), std::string::npos) << mtl;
}

}  // namespace
