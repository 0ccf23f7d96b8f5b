* file,range,icon,label,r,g,b,pen,labelrange,importantrange,alpha
roads,100,,1,255,0,0,2,50,20,255
points,20,town,1,0,0,0,1,10,5
areas,200,,0,0,0,255,1
grid,50,,2,10,20,30,1,5,2
