VS_1_1 ; comment
/* block
*/ mov oPos, v0 // tail
