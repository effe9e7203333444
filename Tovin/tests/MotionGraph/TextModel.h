#pragma once

#include <string>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "Support/TestSupport.h"

namespace Tovin::Testing {

// A MuJoCo model compiled from MJCF text, with its data.
class TextModel {
public:
    explicit TextModel(const std::string& xml)
    {
        const auto path = m_Dir.Path() / "model.xml";
        WriteTextFile(path, xml);
        char error[512] = "";
        Model = mj_loadXML(path.c_str(), nullptr, error, sizeof(error));
        EXPECT_NE(Model, nullptr) << error;
        if (Model)
            Data = mj_makeData(Model);
    }
    ~TextModel()
    {
        if (Data)
            mj_deleteData(Data);
        if (Model)
            mj_deleteModel(Model);
    }
    TextModel(const TextModel&) = delete;
    TextModel& operator=(const TextModel&) = delete;

    int Body(const char* name) const { return mj_name2id(Model, mjOBJ_BODY, name); }
    int Joint(const char* name) const { return mj_name2id(Model, mjOBJ_JOINT, name); }
    // The body-or-site index of a site, as graph pins carry it.
    int Site(const char* name) const { return Model->nbody + mj_name2id(Model, mjOBJ_SITE, name); }

    mjModel* Model = nullptr;
    mjData* Data = nullptr;

private:
    TempDirectory m_Dir;
};

} // namespace Tovin::Testing
