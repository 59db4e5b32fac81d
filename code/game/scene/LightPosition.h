// Where the scene's one light stands.  Read by the C++ code and by the
// shaders alike (the shader build adds this folder to its include path), so
// it holds only preprocessor lines and comments.
#ifndef BRIMBLEFROST_LIGHT_POSITION_H
#define BRIMBLEFROST_LIGHT_POSITION_H

#define LIGHT_POSITION_X 20.0
#define LIGHT_POSITION_Y 20.0
#define LIGHT_POSITION_Z 15.0

#endif
