vs.1.1
mov oPos, c[a0.x + 95]
mov oD0, v15.abgr
