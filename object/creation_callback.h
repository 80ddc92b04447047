// Creation by mouse: the first click places the object and resumes it, the
// drag sizes its icon, the second click stamps the version parameters and
// ends the creation. One callback serves every creation; the object points
// it at itself when the host asks for it.
#pragma once
#include "object.h"
#include "point3.h"

class QuarnelMoldingObject;

class QuarnelMoldingObjectCreateCallBack : public CreateMouseCallBack {
public:
    QuarnelMoldingObject* Object = nullptr;  // the object being created; not owned
    Point3 StartPoint;                       // the first click, in world units

    int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;
};

// The module's one creation callback.
QuarnelMoldingObjectCreateCallBack& GetQuarnelMoldingCreateCallBack();
