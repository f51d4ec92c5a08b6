var frameName = "right";
